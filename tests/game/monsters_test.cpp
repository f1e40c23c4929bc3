// Monsters: the counts of a level, the order of the random draws, the steps of each kind against
// lines and the trail, and their sprites.
#include <gtest/gtest.h>

#include <cstdio>

#include "display/random.h"
#include "game_test_support.h"
#include "image/pix_format.h"

using namespace game_test;

namespace {

using MonstersTest = GameTest;
using Rows = std::vector<std::string>;

// The game's generator, written out again so that the order of draws can be checked against it.
struct Generator {
    uint32_t state;
    int32_t Next() {
        state = state * 1103515245u + 12345u;
        return static_cast<int32_t>((state >> 16) & 0x7FFF);
    }
};

int32_t CountOnField(uint16_t value) {
    int32_t count = 0;
    const int stride = PlayfieldSurface->Pitch() / 2;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            count += PlayfieldSurface->Pixels()[y * stride + x] == value;
    return count;
}

TEST_F(MonstersTest, CountsGrowWithTheLevelAndStopAtTheTablesRoom) {
    const struct {
        int32_t n, bouncers, snakes, drifters, body;
    } cases[] = {{1, 1, 0, 0, 10},       {2, 2, 1, 0, 20},        {3, 2, 1, 1, 30},
                 {4, 3, 2, 1, 40},       {5, 4, 2, 1, 50},        {6, 4, 3, 2, 60},
                 {10, 7, 5, 3, 100},     {19, 13, 9, 6, 190},     {20, 14, 10, 6, 0},
                 {21, 14, 10, 7, 10},    {150, 100, 75, 50, 100}, {151, 100, 75, 50, 110},
                 {300, 100, 100, 100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        CreateMonsters(c.n);
        EXPECT_EQ(BouncerCount, c.bouncers);
        EXPECT_EQ(SnakeCount, c.snakes);
        EXPECT_EQ(DrifterCount, c.drifters);
        for (int32_t i = 0; i < SnakeCount; ++i) {
            EXPECT_EQ(Snakes[i].MaxBodyLength, c.body);
            EXPECT_EQ(Snakes[i].BodyLength, 0);
        }
    }
    for (int32_t n = 1; n <= 21; ++n) {
        CreateMonsters(n);
        EXPECT_EQ(BouncerCount + SnakeCount + DrifterCount, n - n / 3 + n / 2 + n / 3);
    }
    EXPECT_EQ(CountOnField(BouncerCode) + CountOnField(SnakeCode), 0);  // nothing painted yet
}

TEST_F(MonstersTest, RandomNumbersAreDrawnInTheirFixedOrder) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        CreateMonsters(6);
        Generator g{seed};
        for (int32_t i = 0; i < 4; ++i) {
            const Bouncer& b = Bouncers[i];
            EXPECT_EQ(b.x, g.Next() % 636 + 2);
            EXPECT_EQ(b.y, g.Next() % 476 + 2);
            int32_t dx, dy;
            do dx = g.Next() % 3 - 1;
            while (dx == 0);
            do dy = g.Next() % 3 - 1;
            while (dy == 0);
            EXPECT_EQ(b.dx, dx);
            EXPECT_EQ(b.dy, dy);
        }
        for (int32_t i = 0; i < 3; ++i) {
            const Snake& s = Snakes[i];
            EXPECT_EQ(s.x, g.Next() % 636 + 2);
            EXPECT_EQ(s.y, g.Next() % 476 + 2);
            const int32_t dx = g.Next() % 3 - 1;
            EXPECT_EQ(s.dx, dx);
            EXPECT_EQ(s.dy, dx == 0 ? g.Next() % 3 - 1 : 0);
        }
        for (int32_t i = 0; i < 2; ++i) {
            const Drifter& d = Drifters[i];
            EXPECT_EQ(d.x, g.Next() % 636 * 8 + 16);
            EXPECT_EQ(d.y, g.Next() % 476 * 8 + 16);
            int32_t dx, dy;
            do {
                dx = g.Next() % 17 - 8;
                dy = g.Next() % 17 - 8;
            } while (dx == 0 || dy == 0);
            EXPECT_EQ(d.dx, dx);
            EXPECT_EQ(d.dy, dy);
        }
        EXPECT_EQ(RandomState, g.state);  // not one draw more or less
    }
}

TEST_F(MonstersTest, BouncerTurnsOneComponentAtWhatIsNotOpen) {
    const struct {
        const char* name;
        Rows around;  // 3 × 3 around the bouncer at (101, 101), moving right and down
        int32_t x, y, dx, dy;
    } cases[] = {
        {"open", {"...", "...", "..."}, 102, 102, 1, 1},
        {"vertical line", {"..#", "..#", "..#"}, 101, 101, -1, 1},
        {"horizontal line", {"...", "...", "###"}, 101, 101, 1, -1},
        {"corner pixel only", {"...", "...", "..#"}, 101, 101, 1, -1},
        {"inside a corner", {"..#", "..#", "###"}, 101, 101, -1, 1},
        {"snake across the way", {"...", "...", "..S"}, 101, 101, 1, -1},
        {"claimed ground", {"...", "...", "ccc"}, 101, 101, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(100, 100, 103, 103, OpenCode);
        Draw(100, 100, c.around);
        BouncerCount = 1;
        Bouncers[0] = Bouncer{101, 101, 1, 1};
        MoveMonsters();
        EXPECT_EQ(Bouncers[0].x, c.x);
        EXPECT_EQ(Bouncers[0].y, c.y);
        EXPECT_EQ(Bouncers[0].dx, c.dx);
        EXPECT_EQ(Bouncers[0].dy, c.dy);
        EXPECT_EQ(At(c.x, c.y), BouncerCode);
        EXPECT_EQ(CountOnField(BouncerCode), 1);
        EXPECT_TRUE(InvariantsHold());
    }
}

TEST_F(MonstersTest, DrifterMovesInEighthsAndBouncesByItsPixel) {
    Fill(102, 90, 103, 110, LineCode);  // a vertical line at column 102
    DrifterCount = 1;
    Drifters[0] = Drifter{804, 804, 3, 3};  // pixel (100, 100)
    MoveMonsters();
    EXPECT_EQ(Drifters[0].x, 807);  // still pixel 100: its own pixel never stops it
    EXPECT_EQ(At(100, 100), BouncerCode);
    MoveMonsters();
    EXPECT_EQ(Drifters[0].x, 810);  // pixel 101
    EXPECT_EQ(At(100, 100), OpenCode);
    EXPECT_EQ(At(101, 101), BouncerCode);
    MoveMonsters();  // (813 / 8) is column 101 still; then the line
    MoveMonsters();
    EXPECT_EQ(Drifters[0].x, 813);
    EXPECT_EQ(Drifters[0].dx, -3);
    EXPECT_EQ(Drifters[0].dy, 3);
    EXPECT_EQ(CountOnField(BouncerCode), 1);
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(MonstersTest, RunningIntoTheTrailCostsALifeAndTheMonsterWaits) {
    Steps(3, {VK_DOWN});  // trail at (320, 2) and (320, 3), player at (320, 4)
    BouncerCount = 1;
    Bouncers[0] = Bouncer{321, 4, -1, -1};
    MoveMonsters();
    EXPECT_EQ(Lives, 2);
    EXPECT_EQ(Heard(), DeathLevel);
    EXPECT_EQ(Bouncers[0].x, 321);  // stays, direction kept
    EXPECT_EQ(Bouncers[0].dx, -1);
    EXPECT_EQ(At(320, 3), OpenCode);  // the trail is gone at once
    EXPECT_EQ(PlayerY, 1);
    MoveMonsters();
    EXPECT_EQ(Bouncers[0].x, 320);
    EXPECT_EQ(Bouncers[0].y, 3);
    EXPECT_TRUE(InvariantsHold());

    // With no life to spare the trail stays, and every further hit takes another.
    PlayerX = 300;
    PlayerY = 1;
    Lives = 0;
    Steps(3, {VK_DOWN});
    Bouncers[0] = Bouncer{301, 4, -1, -1};
    MoveMonsters();
    EXPECT_TRUE(GameOver);
    EXPECT_EQ(Lives, -1);
    EXPECT_EQ(At(300, 3), TrailCode);
    MoveMonsters();
    EXPECT_EQ(Lives, -2);
}

TEST_F(MonstersTest, ASnakeRunningIntoTheTrailCostsALifeAndWaits) {
    Steps(3, {VK_DOWN});  // trail at (320, 2) and (320, 3), player at (320, 4)
    SnakeCount = 1;
    Snakes[0] = Snake{321, 3, -1, 0, 0, 10, {}, {}};
    SeedRandom(5);
    Generator g{5};
    ASSERT_NE(g.Next() % 50, 0) << "choose another seed";  // not a turn of fate
    MoveMonsters();
    EXPECT_EQ(Lives, 2);
    EXPECT_EQ(Heard(), DeathLevel);
    EXPECT_EQ(Snakes[0].x, 321);  // stays, direction kept
    EXPECT_EQ(Snakes[0].dx, -1);
    EXPECT_EQ(Snakes[0].BodyLength, 0);
    EXPECT_EQ(At(320, 3), OpenCode);  // the trail is gone at once
    EXPECT_EQ(PlayerY, 1);
    EXPECT_TRUE(InvariantsHold());
}

// A snake facing the trail turns away on a draw that is a multiple of fifty, and nobody dies; on
// any other draw the life is lost.
TEST_F(MonstersTest, ASnakeFacingTheTrailTurnsAwayOnOneDrawInFifty) {
    const struct {
        int32_t remainder;
        bool turns;
    } cases[] = {{0, true}, {25, false}};
    for (const auto& c : cases) {
        if (&c != cases) {  // a fresh level and three lives for each case
            TearDown();
            SetUp();
        }
        uint32_t seed = 1;
        while (Generator{seed}.Next() % 50 != c.remainder) ++seed;
        SCOPED_TRACE(seed);
        Steps(3, {VK_DOWN});  // trail at (320, 2) and (320, 3), player at (320, 4)
        SnakeCount = 1;
        Snakes[0] = Snake{321, 3, -1, 0, 0, 10, {}, {}};
        SeedRandom(seed);
        Generator g{seed};
        g.Next();
        MoveMonsters();
        EXPECT_EQ(Lives, c.turns ? 3 : 2);
        EXPECT_EQ(At(320, 3), c.turns ? TrailCode : OpenCode);
        EXPECT_EQ(Snakes[0].x, 321);
        EXPECT_EQ(Snakes[0].dx, c.turns ? 0 : -1);
        if (c.turns) {
            EXPECT_EQ(Snakes[0].dy, g.Next() % 3 - 1);  // a new draw for the new way
        }
        EXPECT_TRUE(InvariantsHold());
    }
}

TEST_F(MonstersTest, ADrifterTurnsByThePixelBesideItInItsOwnRow) {
    // The way ahead is blocked; which component turns depends on the pixel one step across only,
    // in the drifter's own row: ((x + dx) / 8, y / 8).
    const struct {
        const char* name;
        int32_t x;  // eighths; y is 807 (pixel 100), both steps +3
        std::vector<std::pair<int, int>> lines;
        int32_t dx, dy;
    } cases[] = {
        {"a corner pixel ahead", 807, {{101, 101}}, 3, -3},
        {"a wall ahead and beside", 807, {{101, 100}, {101, 101}}, -3, 3},
        {"a floor ahead and below", 807, {{100, 101}, {101, 101}}, 3, -3},
        // Across it stays in its own pixel, which it has just left: open, so it turns down,
        // whatever lies in the next column.
        {"its own column", 800, {{100, 101}, {101, 100}, {101, 101}}, 3, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(90, 90, 110, 110, OpenCode);
        for (const auto& [x, y] : c.lines) Fill(x, y, x + 1, y + 1, LineCode);
        DrifterCount = 1;
        Drifters[0] = Drifter{c.x, 807, 3, 3};
        MoveMonsters();
        EXPECT_EQ(Drifters[0].x, c.x);  // it bounced and stayed
        EXPECT_EQ(Drifters[0].y, 807);
        EXPECT_EQ(Drifters[0].dx, c.dx);
        EXPECT_EQ(Drifters[0].dy, c.dy);
    }
}

TEST_F(MonstersTest, SnakeDrawsOnceToMoveAndAgainToTurn) {
    SnakeCount = 1;
    Snakes[0] = Snake{200, 200, 0, 1, 0, 10, {}, {}};
    Fill(200, 201, 201, 202, LineCode);  // right in front
    SeedRandom(77);
    Generator g{77};
    MoveMonsters();
    g.Next();
    EXPECT_EQ(Snakes[0].dx, g.Next() % 3 - 1);  // a new draw for the new direction
    EXPECT_EQ(Snakes[0].dy, 0);
    EXPECT_EQ(RandomState, g.state);
    EXPECT_EQ(Snakes[0].x, 200);
    EXPECT_EQ(At(200, 200), SnakeCode);

    // In open ground: one draw a step, and a move unless it is one of the fifty.
    Snakes[0].dx = 1;
    Snakes[0].dy = 0;
    const int32_t r = g.Next();
    ASSERT_NE(r % 50, 0) << "choose another seed";
    MoveMonsters();
    EXPECT_EQ(RandomState, g.state);
    EXPECT_EQ(Snakes[0].x, 201);
    EXPECT_EQ(Snakes[0].BodyLength, 1);
    EXPECT_EQ(Snakes[0].BodyX[0], 200);
}

TEST_F(MonstersTest, ASnakeInOpenGroundTurnsOnOneDrawInFifty) {
    // A draw that is a multiple of fifty turns the snake; one that is only a multiple of
    // twenty-five does not.
    const struct {
        int32_t remainder;
        bool moves;
    } cases[] = {{0, false}, {25, true}};
    for (const auto& c : cases) {
        uint32_t seed = 1;
        while (Generator{seed}.Next() % 50 != c.remainder) ++seed;
        SCOPED_TRACE(seed);
        Fill(190, 190, 211, 211, OpenCode);
        SnakeCount = 1;
        Snakes[0] = Snake{200, 200, 1, 0, 0, 10, {}, {}};
        SeedRandom(seed);
        MoveMonsters();
        EXPECT_EQ(Snakes[0].x, c.moves ? 201 : 200);
        EXPECT_EQ(Snakes[0].dx, c.moves ? 1 : 0);
    }
}

TEST_F(MonstersTest, SnakeBodyIsBoundedAndItsTailWipedFromTheScreen) {
    SeedRandom(5);
    SnakeCount = 1;
    Snakes[0] = Snake{320, 240, 1, 0, 0, 10, {}, {}};
    int32_t longest = 0;
    for (int step = 0; step < 400; ++step) {
        ClearDirty(DirtyRects);
        MoveMonsters();
        const int32_t shown = CountOnField(SnakeCode);
        ASSERT_LE(shown, 11);
        ASSERT_GE(shown, 1);
        longest = std::max(longest, shown);
        ASSERT_TRUE(InvariantsHold());
    }
    EXPECT_EQ(longest, 11);
    // A moving snake's tail goes from the screen too: no body pixel stays there after it left.
    ShowPlayfield();
    for (int step = 0; step < 50; ++step) MoveMonsters();
    int32_t stale = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            stale += ReadPixel(BackBuffer, x, y) == SnakeCode && At(x, y) != SnakeCode;
    EXPECT_EQ(stale, 0);
}

TEST_F(MonstersTest, WithoutABodyLimitSnakesLeavePermanentLines) {
    CreateMonsters(20);
    ASSERT_EQ(Snakes[0].MaxBodyLength, 0);
    for (int step = 0; step < 300; ++step) MoveMonsters();
    EXPECT_GT(CountOnField(SnakeCode), 500);
    for (int32_t i = 0; i < SnakeCount; ++i) EXPECT_EQ(Snakes[i].BodyLength, 0);
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(MonstersTest, TrappedSnakeLosesItsWholeBodyAtOnce) {
    // Head at (100, 100), body to the right; lines above, below and to the left of the head.
    Draw(99, 99, {"#####", "#SSSS", "#####"});
    SnakeCount = 1;
    Snakes[0] = Snake{100, 100, -1, 0, 3, 10, {101, 102, 103}, {100, 100, 100}};
    ShowPlayfield();
    ClearDirty(DirtyRects);
    SeedRandom(3);
    Generator g{3};
    MoveMonsters();
    g.Next();
    EXPECT_EQ(Map(99, 99, 5, 3), (Rows{"#####", "#S...", "#####"}));
    EXPECT_EQ(Snakes[0].BodyLength, 0);
    EXPECT_EQ(Snakes[0].x, 100);  // the way ahead was a line: it turned
    EXPECT_EQ(Snakes[0].dx, 0);
    EXPECT_EQ(Snakes[0].dy, g.Next() % 3 - 1);
    // The body is gone from the screen at once, not only from the field, and the screen is told
    // so in one rectangle around body and head, however long the body was.
    for (int32_t x = 101; x <= 103; ++x) EXPECT_EQ(ReadPixel(BackBuffer, x, 100), OpenCode);
    ASSERT_EQ(DirtyRects->Count, 1);
    EXPECT_EQ(DirtyRects->Rects[0].left, 100);
    EXPECT_EQ(DirtyRects->Rects[0].top, 100);
    EXPECT_EQ(DirtyRects->Rects[0].right, 104);
    EXPECT_EQ(DirtyRects->Rects[0].bottom, 101);
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(MonstersTest, ASnakeWithOneSideOpenKeepsItsBody) {
    // Lines on three sides of the head, open ground on the fourth: not trapped, whichever side
    // is open (a snake heading down a one-pixel corridor keeps its body).
    const struct {
        const char* open;
        int32_t x, y;
    } cases[] = {{"left", 99, 100}, {"right", 101, 100}, {"above", 100, 99}, {"below", 100, 101}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        Fill(90, 90, 111, 111, LineCode);
        Draw(100, 100, {"S"});
        Draw(c.x, c.y, {"."});
        Draw(105, 105, {"S"});  // its body
        SnakeCount = 1;
        Snakes[0] = Snake{100, 100, 0, 0, 1, 10, {105}, {105}};
        SeedRandom(3);
        MoveMonsters();
        EXPECT_EQ(Snakes[0].BodyLength, 1);
        EXPECT_EQ(At(105, 105), SnakeCode);
    }
}

TEST_F(MonstersTest, PlacesTheSnakeLeftUnpaintedAreNotWipedOnceClaimed) {
    SnakeCount = 1;
    Snakes[0] = Snake{200, 200, 1, 0, 0, 3, {}, {}};
    SeedRandom(5);
    MoveMonsters();
    ASSERT_EQ(Snakes[0].BodyLength, 1);
    ASSERT_EQ(Snakes[0].BodyX[0], 200);
    Draw(200, 200, {"c"});  // claimed since the snake left it
    for (int step = 0; step < 10; ++step) MoveMonsters();
    EXPECT_EQ(At(200, 200), FallbackBackground());
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(MonstersTest, ASnakesStartingPlaceIsBodyFromItsFirstStep) {
    // Another snake heads for the place the first one starts from.
    SnakeCount = 2;
    Snakes[0] = Snake{200, 200, 1, 0, 0, 3, {}, {}};
    Snakes[1] = Snake{200, 201, 0, -1, 0, 3, {}, {}};
    SeedRandom(5);
    MoveMonsters();
    ASSERT_EQ(Snakes[0].x, 201);
    EXPECT_EQ(At(200, 200), SnakeCode);
    EXPECT_FALSE(Snakes[1].x == 200 && Snakes[1].y == 200);
    for (int step = 0; step < 10; ++step) {
        MoveMonsters();
        for (int i = 0; i < SnakeCount; ++i)
            EXPECT_EQ(At(Snakes[i].x, Snakes[i].y), SnakeCode)
                << "snake " << i << ", step " << step;
    }
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(MonstersTest, ASnakeWithoutADirectionTurnsWithoutTakingItsPlaceTwice) {
    // The second snake starts, and later starts again after being trapped, with no direction:
    // its unpainted place must not enter its body twice, or its tail wipes the place a second
    // time, under the first snake's head.
    for (bool trapped : {false, true}) {
        SCOPED_TRACE(trapped);
        Fill(2, 2, 638, 478, OpenCode);
        SnakeCount = 2;
        Snakes[0] = Snake{200, 196, 0, 1, 0, 3, {}, {}};
        Snakes[1] = Snake{200, 200, 0, 0, 0, 3, {}, {}};
        if (trapped) {
            Draw(199, 199, {"###", "#S#", "###"});
            Snakes[1].BodyLength = 1;
            Snakes[1].BodyX[0] = 200;
            Snakes[1].BodyY[0] = 200;
            MoveMonsters();  // the reset, then a turn
            Draw(199, 199, {"...", ". .", "..."});
            ASSERT_EQ(Snakes[1].BodyLength, 0);
        }
        SeedRandom(5);
        for (int step = 0; step < 12; ++step) {
            MoveMonsters();
            for (int i = 0; i < SnakeCount; ++i) {
                const Snake& s = Snakes[i];
                ASSERT_EQ(At(s.x, s.y), SnakeCode) << "snake " << i << ", step " << step;
                for (int32_t a = 0; a < s.BodyLength; ++a)
                    for (int32_t b = a + 1; b < s.BodyLength; ++b)
                        ASSERT_FALSE(s.BodyX[a] == s.BodyX[b] && s.BodyY[a] == s.BodyY[b])
                            << "snake " << i << " holds " << s.BodyX[a] << "," << s.BodyY[a]
                            << " twice";
            }
        }
        EXPECT_TRUE(InvariantsHold());
    }
}

struct BlendCase {
    int greenBits;
    uint16_t sprite, screen, result;
};

TEST_F(MonstersTest, SpritesAddChannelByChannelAndSaturate) {
    const BlendCase cases[] = {
        {6, 0x0841, 0x1082, 0x18C3},  // no channel overflows
        {6, 0x8410, 0x8410, 0xFFFF},  // each channel saturates on its own
        {6, 0xF800, 0x0800, 0xF800},
        {6, 0x07E0, 0x0020, 0x07E0},
        {6, 0x001F, 0x0001, 0x001F},
        {6, 0x0010, 0x0810, 0x081F},
        {5, 0x0421, 0x0842, 0x0C63},
        {5, 0x4210, 0x4210, 0x7FFF},
        {5, 0x03E0, 0x0020, 0x03E0},
        {5, 0x8000 | 0x0400, 0x0400, 0x0800},  // the unused top bit is dropped
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.sprite);
        GreenBits = c.greenBits;
        SpriteTile[BouncerTile][0] = c.sprite;
        FillSurfaceRect(BackBuffer, 50, 50, 51, 51, c.screen);
        DrawSprite(BouncerTile, 50, 50, 1);
        EXPECT_EQ(ReadPixel(BackBuffer, 50, 50), c.result);
    }
    SpriteTile[BouncerTile][0] = 0;
    FillSurfaceRect(BackBuffer, 50, 50, 51, 51, 0x1234);
    DrawSprite(BouncerTile, 50, 50, 1);  // transparent
    EXPECT_EQ(ReadPixel(BackBuffer, 50, 50), 0x1234);
}

TEST_F(MonstersTest, SpritesAreScaledFromTheTileAndClippedToTheScreen) {
    for (int32_t i = 0; i < SpriteSize * SpriteSize; ++i)
        SpriteTile[DrifterTile][i] = static_cast<uint16_t>(i + 1);  // no channel overflows on black
    for (int32_t size : {1, 6, 51, 96}) {
        SCOPED_TRACE(size);
        ClearBackBuffer(0);
        ClearDirty(DirtyRects);
        DrawSprite(DrifterTile, 300, 200, size);
        const int32_t half = size / 2, step = 25600 / size;
        for (int32_t j = 0; j < size; ++j)
            for (int32_t k = 0; k < size; ++k)
                ASSERT_EQ(ReadPixel(BackBuffer, 300 - half + k, 200 - half + j),
                          (j * step / 256) * 100 + k * step / 256 + 1);
        EXPECT_EQ(ReadPixel(BackBuffer, 300 - half - 1, 200), 0);
        EXPECT_EQ(ReadPixel(BackBuffer, 300 - half + size, 200), 0);
        ASSERT_EQ(DirtyRects->Count, 1);
        EXPECT_EQ(DirtyRects->Rects[0].left, 300 - half);
        EXPECT_EQ(DirtyRects->Rects[0].right, 300 + half + 1);
    }
    // Over the corner: only the part on the screen is drawn; the marked rectangle is whole.
    ClearBackBuffer(0);
    ClearDirty(DirtyRects);
    DrawSprite(DrifterTile, 10, 470, 96);
    EXPECT_EQ(ReadPixel(BackBuffer, 0, 479), (57 * 266 / 256) * 100 + 38 * 266 / 256 + 1);
    EXPECT_EQ(DirtyRects->Rects[0].left, -38);
    EXPECT_EQ(DirtyRects->Rects[0].bottom, 519);
    // Over the top-left corner the drawing starts in the screen's first row and column.
    ClearBackBuffer(0);
    DrawSprite(DrifterTile, 3, 2, 96);
    EXPECT_EQ(ReadPixel(BackBuffer, 0, 0), (46 * 266 / 256) * 100 + 45 * 266 / 256 + 1);
    EXPECT_EQ(ReadPixel(BackBuffer, 639, 0), 0);
    EXPECT_EQ(ReadPixel(BackBuffer, 3 + 47, 2 + 47), (95 * 266 / 256) * 100 + 95 * 266 / 256 + 1);
}

TEST_F(MonstersTest, ASpriteWhoseLockFailsIsSkipped) {
    SpriteTile[SnakeTile][0] = 0x1111;
    BackBuffer->SetLost(true, false);
    DrawSprite(SnakeTile, 50, 50, 1);
    EXPECT_EQ(DirtyRects->Count, 0);
    BackBuffer->SetLost(false, false);
    EXPECT_EQ(ReadPixel(BackBuffer, 50, 50), 0);
}

TEST_F(MonstersTest, SizesPulseAndEraseCoversLastFramesFullSize) {
    BouncerCount = 2;
    Bouncers[0] = Bouncer{100, 100, 1, 1};
    Bouncers[1] = Bouncer{300, 300, 1, 1};
    DrifterCount = 1;
    Drifters[0] = Drifter{400 * 8 + 7, 200 * 8, 1, 1};
    const struct {
        int32_t frame;
        uint8_t fast;
        int32_t half0, half1;  // the sprites of bouncers 0 and 1
    } cases[] = {{0, 0, 0, 3}, {19, 0, 48, 0}, {19, 0xFF, 12, 0}, {18, 0xFF, 11, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        FrameCount = c.frame;
        FastGraphics = c.fast;
        ClearDirty(DirtyRects);
        DrawMonsters();
        ASSERT_EQ(DirtyRects->Count, 3);
        EXPECT_EQ(DirtyRects->Rects[0].left, 100 - c.half0);
        EXPECT_EQ(DirtyRects->Rects[1].left, 300 - c.half1);
        EXPECT_EQ(DirtyRects->Rects[2].top, 200 - c.half0);  // index 0 of its own table
        EXPECT_EQ(ReadPixel(BackBuffer, 100, 100), 0);       // the monster's pixel is black first
    }
    FastGraphics = 0xFF;
    FrameCount = 20;  // last frame's size was 96: erased at full size however small it is now
    ClearDirty(DirtyRects);
    EraseMonsters();
    ASSERT_EQ(DirtyRects->Count, 3);
    EXPECT_EQ(DirtyRects->Rects[0].left, 100 - 48 - 5);
    EXPECT_EQ(DirtyRects->Rects[0].right, 100 + 48 + 5);
    EXPECT_EQ(DirtyRects->Rects[1].left, 300 - 0 - 5);
    EXPECT_EQ(DirtyRects->Rects[2].left, 400 - 48 - 5);
}

TEST_F(MonstersTest, SpriteTilesComeFromThreeBlocksOfTheSpritePicture) {
    const auto write = [](int32_t width, int32_t height) -> Palette {
        std::vector<uint8_t> indices(static_cast<size_t>(width * height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                indices[static_cast<size_t>(y * width + x)] =
                    static_cast<uint8_t>(x / 100 + 1 + (x % 100 == 0 && y == 0 ? 10 : 0));
        Palette palette{};
        for (int i = 1; i < 256; ++i) {
            palette.Bytes[3 * i] = static_cast<uint8_t>(i * 4 % 64);
            palette.Bytes[3 * i + 1] = static_cast<uint8_t>(i * 2);
        }
        FILE* file = std::fopen("SPIEL.PIX", "wb");
        EXPECT_NE(file, nullptr);
        if (file == nullptr) return palette;
        EXPECT_TRUE(WritePix(file, indices.data(), width, height, palette, true));
        std::fclose(file);
        return palette;
    };
    const Palette palette = write(300, 100);
    LoadSprites();
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(SpriteTile[t][0], PaletteColour16(t + 11, palette));
        EXPECT_EQ(SpriteTile[t][1], PaletteColour16(t + 1, palette));
        EXPECT_EQ(SpriteTile[t][99 * 100 + 99], PaletteColour16(t + 1, palette));
    }
    // A smaller picture fills what it has; the rest is transparent.
    write(150, 50);
    LoadSprites();
    EXPECT_EQ(SpriteTile[0][49 * 100 + 99], PaletteColour16(1, palette));
    EXPECT_EQ(SpriteTile[0][50 * 100], 0);
    EXPECT_EQ(SpriteTile[1][49 * 100 + 49], PaletteColour16(2, palette));
    EXPECT_EQ(SpriteTile[1][49 * 100 + 50], 0);
    EXPECT_EQ(SpriteTile[2][0], 0);
    // No picture: the tiles keep what they held.
    std::remove("SPIEL.PIX");
    LoadSprites();
    EXPECT_EQ(SpriteTile[0][0], PaletteColour16(11, palette));
}

}  // namespace
