// The player's step: key priority, the edges, starting, painting and closing a trail, lost lives
// and the marker.
#include <gtest/gtest.h>

#include "game_test_support.h"

using namespace game_test;

namespace {

using PlayerTest = GameTest;

TEST_F(PlayerTest, FirstKeyDownWinsInTheOrderRightDownLeftUp) {
    Fill(2, 2, 638, 478, FallbackBackground());  // all claimed: nothing but moving happens
    const struct {
        std::initializer_list<int> keys;
        int32_t x, y;  // from (100, 100)
    } cases[] = {
        {{VK_RIGHT, VK_DOWN}, 101, 100},
        {{VK_LEFT, VK_UP}, 99, 100},
        {{VK_DOWN, VK_LEFT}, 100, 101},
        {{VK_UP, VK_RIGHT}, 101, 100},
        {{VK_UP}, 100, 99},
        {{}, 100, 100},
    };
    for (const auto& c : cases) {
        PlayerX = PlayerY = 100;
        Steps(1, c.keys);
        EXPECT_EQ(PlayerX, c.x);
        EXPECT_EQ(PlayerY, c.y);
        EXPECT_FALSE(Drawing);
    }
}

TEST_F(PlayerTest, TheInnerBorderRingIsAsFarAsThePlayerGoes) {
    const struct {
        int32_t x, y;
        int key;
    } cases[] = {{1, 100, VK_LEFT}, {638, 100, VK_RIGHT}, {100, 1, VK_UP}, {100, 478, VK_DOWN}};
    for (const auto& c : cases) {
        PlayerX = c.x;
        PlayerY = c.y;
        Steps(5, {c.key});
        EXPECT_EQ(PlayerX, c.x);
        EXPECT_EQ(PlayerY, c.y);
        EXPECT_FALSE(Drawing);
        EXPECT_EQ(Lives, 3);
    }
    EXPECT_EQ(Heard(), 0);
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(PlayerTest, TrailIsPaintedOneStepLateAndStandingStillChangesNothing) {
    ASSERT_EQ(PlayerX, 320);
    ASSERT_EQ(PlayerY, 1);
    Steps(1, {VK_DOWN});
    EXPECT_TRUE(Drawing);
    EXPECT_EQ(TrailStartX, 320);
    EXPECT_EQ(TrailStartY, 2);
    EXPECT_EQ(At(320, 2), OpenCode);  // not yet
    EXPECT_TRUE(InvariantsHold());

    Steps(1, {VK_DOWN});
    EXPECT_EQ(At(320, 2), TrailCode);
    EXPECT_EQ(At(320, 3), OpenCode);
    EXPECT_EQ(PlayerY, 3);

    Steps(10, {});
    EXPECT_EQ(At(320, 3), TrailCode);
    EXPECT_TRUE(Drawing);
    EXPECT_EQ(Lives, 3);
    EXPECT_EQ(PlayerY, 3);
    EXPECT_EQ(TrailStartY, 2);  // kept while the trail goes on
    EXPECT_EQ(Heard(), 0);
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(PlayerTest, TurningBackOntoTheTrailCostsALifeAndClearsTheTrail) {
    Steps(4, {VK_DOWN});   // trail at rows 2..4, player at (320, 5)
    Steps(3, {VK_RIGHT});  // player at (323, 5)
    Steps(1, {VK_UP});
    Steps(2, {VK_LEFT});  // open ground beside the trail, player at (321, 4)
    ASSERT_EQ(Lives, 3);
    Steps(1, {VK_LEFT});  // (320, 4) is trail
    EXPECT_EQ(Lives, 2);
    EXPECT_EQ(Heard(), DeathLevel);
    EXPECT_FALSE(Drawing);
    EXPECT_EQ(PlayerX, 320);
    EXPECT_EQ(PlayerY, 1);
    EXPECT_EQ(Map(318, 1, 8, 7),
              (std::vector<std::string>{"########", "........", "........", "........", "........",
                                        "........", "........"}));
    EXPECT_EQ(ClaimedPixels, 4464);
    EXPECT_TRUE(InvariantsHold());
    // The whole screen is shown again.
    EXPECT_EQ(DirtyRects->Count, 1);
    EXPECT_EQ(DirtyRects->Rects[0].right, 640);
}

TEST_F(PlayerTest, ClosingATrailClaimsBothSidesWhenNeitherHoldsAMonster) {
    Steps(477, {VK_DOWN});  // from the top border to the bottom one
    EXPECT_FALSE(Drawing);
    EXPECT_EQ(PlayerY, 478);
    EXPECT_EQ(Heard(), FilledLevel);
    EXPECT_EQ(ClaimedPixels, 307200);
    EXPECT_EQ(At(320, 240), LineCode);
    EXPECT_EQ(At(100, 100), FallbackBackground());
    EXPECT_EQ(At(500, 400), FallbackBackground());
    // 318 × 476 and 317 × 476 pixels: 492 and 491 thousandths of the field.
    EXPECT_EQ(Score, 983);
    EXPECT_TRUE(InvariantsHold());
    EXPECT_EQ(DirtyRects->Count, 1);
    EXPECT_EQ(ReadPixel(BackBuffer, 100, 100), FallbackBackground());
}

TEST_F(PlayerTest, ClosingATrailLeavesTheSideWithAMonsterOpen) {
    Draw(500, 240, {"B"});
    Steps(477, {VK_DOWN});
    EXPECT_EQ(ClaimedPixels, 4464 + 476 + 318 * 476);
    EXPECT_EQ(Score, 492);
    EXPECT_EQ(At(100, 100), FallbackBackground());
    EXPECT_EQ(At(500, 400), OpenCode);
    EXPECT_EQ(At(500, 240), BouncerCode);
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(PlayerTest, LastLifeLostSetsGameOverAndLeavesEverythingInPlace) {
    Lives = 0;
    Steps(3, {VK_DOWN});  // trail at rows 2 and 3, player at row 4
    Steps(1, {VK_UP});
    EXPECT_TRUE(GameOver);
    EXPECT_EQ(Lives, -1);
    EXPECT_TRUE(Drawing);
    EXPECT_EQ(PlayerX, 320);
    EXPECT_EQ(PlayerY, 3);
    EXPECT_EQ(Map(320, 2, 1, 3), (std::vector<std::string>{"T", "T", "T"}));
    EXPECT_EQ(Heard(), DeathLevel);
    // A later hit in the same frame takes another life.
    LoseLife();
    EXPECT_EQ(Lives, -2);
    EXPECT_EQ(Heard(), DeathLevel);
    EXPECT_EQ(At(320, 3), TrailCode);
}

TEST_F(PlayerTest, ThreeSpareLivesGiveFourAttempts) {
    // Lives counts the spare lives: losing the third leaves the player on the field with none,
    // and only the fourth loss ends the game.
    for (int32_t spare : {2, 1, 0}) {
        LoseLife();
        EXPECT_EQ(Lives, spare);
        EXPECT_FALSE(GameOver) << "with " << spare << " spare lives left";
    }
    LoseLife();
    EXPECT_EQ(Lives, -1);
    EXPECT_TRUE(GameOver);
}

TEST_F(PlayerTest, MonsterUnderfootCostsALifeOnlyWhileDrawing) {
    Draw(320, 2, {"B"});
    Steps(1, {VK_DOWN});  // from the border onto the monster: nothing happens
    EXPECT_EQ(PlayerY, 2);
    EXPECT_FALSE(Drawing);
    EXPECT_EQ(Lives, 3);

    Draw(300, 4, {"S"});
    PlayerX = 299;
    PlayerY = 1;
    Steps(3, {VK_DOWN});  // drawing at (299, 4)
    ASSERT_TRUE(Drawing);
    Steps(1, {VK_RIGHT});
    EXPECT_EQ(Lives, 2);
    EXPECT_FALSE(Drawing);
    EXPECT_EQ(At(299, 3), OpenCode);
}

TEST_F(PlayerTest, AMonsterMayTakeTheNewestTrailPixel) {
    Steps(1, {VK_DOWN});  // drawing at (320, 2), still open
    BouncerCount = 1;
    Bouncers[0] = Bouncer{321, 3, -1, -1};
    Draw(321, 3, {"B"});
    MoveMonsters();
    EXPECT_EQ(Bouncers[0].x, 320);
    EXPECT_EQ(Bouncers[0].y, 2);
    EXPECT_EQ(Lives, 3);
}

TEST_F(PlayerTest, AMonsterOnTheNewestTrailPixelHasCaughtThePlayer) {
    Steps(3, {VK_DOWN});  // trail at (320, 2) and (320, 3), the player at (320, 4)
    BouncerCount = 1;
    Bouncers[0] = Bouncer{321, 5, -1, -1};
    Draw(321, 5, {"B"});
    MoveMonsters();
    ASSERT_EQ(At(320, 4), BouncerCode);
    // Painting trail over the monster would leave a gap once it moves on, and the trail before
    // the gap could then never be closed or cleared.
    Steps(1, {VK_DOWN});
    EXPECT_EQ(Lives, 2);
    EXPECT_FALSE(Drawing);
    EXPECT_EQ(Map(320, 2, 1, 3), (std::vector<std::string>{".", ".", "B"}));
    MoveMonsters();
    EXPECT_EQ(Map(319, 2, 3, 4), (std::vector<std::string>{"...", "B..", "...", "..."}));
    EXPECT_TRUE(InvariantsHold());
}

TEST_F(PlayerTest, MarkerPulsesAndIsMarked) {
    PlayerX = 100;
    PlayerY = 50;
    const struct {
        int32_t frame, a;
    } cases[] = {{0, 0}, {4, 0}, {5, 1}, {10, 2}, {14, 2}, {15, 3}, {16, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        ClearBackBuffer(0x1111);
        ClearDirty(DirtyRects);
        FrameCount = c.frame;
        DrawPlayer();
        EXPECT_EQ(ReadPixel(BackBuffer, 100, 50), 0x0000);
        EXPECT_EQ(ReadPixel(BackBuffer, 100 - c.a, 50 - c.a), c.a ? 0xFFFF : 0x0000);
        EXPECT_EQ(ReadPixel(BackBuffer, 100 + c.a, 50 + c.a), c.a ? 0x1111 : 0x0000);
        EXPECT_EQ(ReadPixel(BackBuffer, 99, 49), c.a ? 0xFFFF : 0x1111);
        ASSERT_EQ(DirtyRects->Count, 1);
        const RECT& r = DirtyRects->Rects[0];
        EXPECT_EQ(r.left, 100 - c.a);
        EXPECT_EQ(r.bottom, 50 + c.a + 1);
    }
    ClearDirty(DirtyRects);
    ErasePlayer();
    EXPECT_EQ(DirtyRects->Rects[0].left, 93);
    EXPECT_EQ(DirtyRects->Rects[0].right, 107);
    EXPECT_EQ(ReadPixel(BackBuffer, 100, 50), OpenCode);
}

}  // namespace
