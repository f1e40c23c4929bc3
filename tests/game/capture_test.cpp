// The flood fills: trails turned into line or open ground, regions claimed or abandoned at a
// monster, the points, and the fixed seed stack.
#include <gtest/gtest.h>

#include "game_test_support.h"

using namespace game_test;

namespace {

using CaptureTest = GameTest;
using Rows = std::vector<std::string>;

TEST_F(CaptureTest, TrailBecomesLineOrOpenGroundAndOnlyLineIsCounted) {
    const Rows trail = {"....T....", "..TTTTT..", "..T...T..", "..TTTTT..", "........."};
    Draw(100, 100, trail);
    ScanFill(PlayfieldSurface, 104, 100, TrailCode, TrailCode);  // nothing to do
    EXPECT_EQ(Map(100, 100, 9, 5), trail);

    CloseTrail(104, 99);  // the player stands just above the trail's last pixel
    EXPECT_EQ(Map(100, 100, 9, 5),
              (Rows{"....#....", "..#####..", "..#...#..", "..#####..", "........."}));
    EXPECT_EQ(ClaimedPixels, 4464 + 13);
    EXPECT_TRUE(InvariantsHold());

    Draw(200, 200, {"TTT"});
    ClearTrail(199, 200);
    EXPECT_EQ(Map(200, 200, 3, 1), Rows{"..."});
    EXPECT_EQ(ClaimedPixels, 4464 + 13);

    Draw(300, 300, {"T"});
    CloseTrail(300, 301);
    EXPECT_EQ(ClaimedPixels, 4464 + 14);
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(CaptureTest, MonstersAreFoundOnlyAtTheEndsOfRuns) {
    const struct {
        const char* name;
        Rows field;
        int32_t seedRow;
        bool claimed;
    } cases[] = {
        {"monster inside a run", {"#######", "#.....#", "#..B..#", "#.....#", "#######"}, 2, false},
        {"monster at a run's right end", {"######", "#...S#", "#....#", "######"}, 2, false},
        {"monster at a run's left end", {"######", "#....#", "#S...#", "######"}, 2, false},
        {"monster in a notch below", {"#####", "#...#", "##B##", "#####"}, 1, true},
        {"monster in a notch above", {"#####", "##S##", "#...#", "#####"}, 2, true},
        {"no monster", {"####", "#..#", "####"}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Draw(50, 50, c.field);
        EXPECT_EQ(CaptureFill(PlayfieldSurface, 52, 50 + c.seedRow), c.claimed);
        // Claimed: every open pixel now shows the background; monsters stay enclosed.
        bool anyOpen = false;
        const int32_t width = static_cast<int32_t>(c.field[0].size());
        for (const std::string& row : Map(50, 50, width, static_cast<int32_t>(c.field.size())))
            anyOpen |= row.find('.') != std::string::npos;
        if (c.claimed) {
            EXPECT_FALSE(anyOpen);
        }
        BlitScreen(PlayfieldSurface, BackupSurface);
        Fill(50, 50, 57, 55, OpenCode);
    }
}

TEST_F(CaptureTest, AbandonedRegionIsRestoredFromTheCopyAndEarnsNothing) {
    // A line from the top border down to row 300, then across to the right border: the corner
    // region holds a bouncer, the rest of the field does not.
    Fill(320, 2, 321, 301, LineCode);
    Fill(321, 300, 638, 301, LineCode);
    Draw(500, 100, {"B"});
    const int32_t claimedBefore = ClaimedPixels;
    CaptureRegions(320, 300, 320, 2);
    // The seeds beside the trail's end: (319, 299) left, (321, 299) the monster's corner,
    // (321, 301) below, (319, 301) below too.
    EXPECT_EQ(At(500, 100), BouncerCode);
    EXPECT_EQ(At(400, 200), OpenCode);
    EXPECT_EQ(At(100, 100), FallbackBackground());
    EXPECT_EQ(At(500, 400), FallbackBackground());
    const int32_t corner = (637 - 321 + 1) * (299 - 2 + 1) - 1;
    EXPECT_EQ(ClaimedPixels, 307200 - corner - 1);
    EXPECT_GT(ClaimedPixels, claimedBefore);
    EXPECT_TRUE(InvariantsHold());

    // Again from inside the monster's region only: nothing changes.
    const int32_t score = Score;
    CaptureRegions(400, 200, 400, 200);
    EXPECT_EQ(Score, score);
    EXPECT_EQ(At(400, 200), OpenCode);
    EXPECT_EQ(At(400, 201), OpenCode);
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(CaptureTest, PointsAreThousandthsOfTheFieldTimesTheLevelNumber) {
    const struct {
        int32_t width, height, levelIndex, points;
    } cases[] = {{160, 192, 0, 100}, {160, 192, 4, 500}, {307, 1, 0, 0},
                 {308, 1, 0, 1},     {308, 1, 9, 10},    {616, 1, 2, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width * c.height);
        Fill(9, 9, 11 + c.width, 11 + c.height, LineCode);
        Fill(10, 10, 10 + c.width, 10 + c.height, OpenCode);
        LevelIndex = c.levelIndex;
        Score = 0;
        const int32_t claimed = ClaimedPixels;
        EXPECT_TRUE(CaptureFill(PlayfieldSurface, 10, 10));
        EXPECT_EQ(ClaimedPixels, claimed + c.width * c.height);
        EXPECT_EQ(Score, c.points);
        // The same fill on the copy counts nothing.
        EXPECT_TRUE(CaptureFill(BackupSurface, 10, 10));
        EXPECT_EQ(ClaimedPixels, claimed + c.width * c.height);
        EXPECT_EQ(Score, c.points);
        EXPECT_TRUE(InvariantsHold());
        Fill(9, 9, 11 + c.width, 11 + c.height, OpenCode);
    }
}

TEST_F(CaptureTest, RegionsAreClaimedInTheOrderOfTheSeeds) {
    // A line down column 99 parts the open ground: on the left 97 columns (150 thousandths of
    // the field), on the right 387 columns and 200 pixels more (600 thousandths); the rest is
    // line. At level 10 they are worth 1500 and 6000 points. From 4000 points, the small one
    // first passes 5000 and then 10000: two extra lives; the large one first passes both at
    // once: one. The seeds beside the trail's last pixel come first, the row above it first.
    const struct {
        const char* name;
        int32_t px, py, sx, sy;
        int32_t lives;
    } cases[] = {
        {"closed at the bottom: left first", 99, 478, 99, 2, 5},
        {"closed at the top: right first", 99, 1, 99, 477, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(2, 2, 638, 478, OpenCode);
        Fill(99, 2, 100, 478, LineCode);
        Fill(487, 202, 638, 478, LineCode);
        Fill(488, 2, 638, 202, LineCode);
        LevelIndex = 9;
        Score = 4000;
        Lives = 3;
        CaptureRegions(c.px, c.py, c.sx, c.sy);
        EXPECT_EQ(Score, 11500);
        EXPECT_EQ(Lives, c.lives);
        EXPECT_TRUE(InvariantsHold());
    }
}

TEST_F(CaptureTest, EverySideOfTheTrailsFirstPixelIsASeed) {
    // Four one-pixel pockets around the trail's first pixel at (300, 200), each reached from one
    // side of it only; every seed beside the last pixel at (400, 300) lies on line.
    Fill(2, 2, 638, 478, LineCode);
    Draw(299, 199, {"#.#", ".#.", "#.#"});
    CaptureRegions(400, 300, 300, 200);
    EXPECT_EQ(Map(299, 199, 3, 3), (Rows{"#c#", "c#c", "#c#"}));
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(CaptureTest, SeedsOutsideTheFieldOrOnClaimedGroundDoNothing) {
    Draw(100, 100, {"TS#"});
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{-1, 5},
                                                                       {5, -1},
                                                                       {640, 5},
                                                                       {5, 480},
                                                                       {0, 0},
                                                                       {1, 1},
                                                                       {100, 100},
                                                                       {101, 100},
                                                                       {102, 100}})
        EXPECT_TRUE(CaptureFill(PlayfieldSurface, x, y)) << x << "," << y;
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(At(300, 300), OpenCode);
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(CaptureTest, BlackInThePictureIsStoredAsTheNearestColour) {
    Fill(9, 9, 13, 12, LineCode);
    Fill(10, 10, 12, 11, OpenCode);
    BackgroundCopy[10 * 640 + 10] = 0x0000;  // as a picture would hold it before set-up
    EXPECT_TRUE(CaptureFill(PlayfieldSurface, 11, 10));
    EXPECT_EQ(At(10, 10), 0x0001);
    EXPECT_EQ(At(11, 10), FallbackBackground());
}

TEST_F(CaptureTest, AFullSeedStackDropsSeedsAndLeavesTheirPartsForLater) {
    // A corridor of 600 pixels with a one-pixel pocket above and below every other pixel: one
    // run finds 600 pockets, but the stack holds 501.
    Fill(9, 98, 612, 103, LineCode);
    Fill(10, 100, 610, 101, OpenCode);
    for (int32_t x = 10; x < 610; x += 2) {
        Fill(x, 99, x + 1, 100, OpenCode);
        Fill(x, 101, x + 1, 102, OpenCode);
    }
    const int64_t dropped = DroppedSeeds;
    const int32_t claimed = ClaimedPixels;
    EXPECT_TRUE(CaptureFill(PlayfieldSurface, 300, 100));
    EXPECT_TRUE(CaptureFill(BackupSurface, 300, 100));
    EXPECT_EQ(DroppedSeeds - dropped, 2 * 99);  // once on each surface
    EXPECT_EQ(ClaimedPixels, claimed + 600 + 501);
    int32_t open = 0;
    for (const std::string& row : Map(9, 98, 603, 5))
        for (char c : row) open += c == '.';
    EXPECT_EQ(open, 99);
    EXPECT_EQ(At(608, 101), OpenCode);  // the last pocket found is among those dropped
    EXPECT_EQ(At(10, 99), FallbackBackground());
    EXPECT_TRUE(InvariantsHold());
    EXPECT_TRUE(CaptureFill(PlayfieldSurface, 608, 101));
    EXPECT_EQ(At(608, 101), FallbackBackground());
}

TEST_F(CaptureTest, ALostSurfaceIsRestoredBeforeTheFill) {
    Fill(9, 9, 13, 12, LineCode);
    Fill(10, 10, 12, 11, OpenCode);
    PlayfieldSurface->SetLost(true, false);
    EXPECT_TRUE(CaptureFill(PlayfieldSurface, 10, 10));
    EXPECT_EQ(At(11, 10), FallbackBackground());
}

}  // namespace
