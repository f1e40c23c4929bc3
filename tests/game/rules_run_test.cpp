// A long stretch of play with every kind of monster and a wandering player: the invariants of the
// playfield hold after every single step, of the player and of the monsters.
#include <gtest/gtest.h>

#include "display/random.h"
#include "game_test_support.h"

using namespace game_test;

namespace {

using RulesRunTest = GameTest;

TEST_F(RulesRunTest, InvariantsHoldAfterEveryStep) {
    struct Run {
        int32_t level;  // number, from 1
        uint32_t seed;
    };
    for (const Run& run : {Run{6, 13}, Run{20, 12}}) {
        SCOPED_TRACE(run.level);
        LevelIndex = run.level - 1;
        SetUpLevel();
        ResetPlayer();
        SeedRandom(run.seed);
        CreateMonsters(run.level);
        Lives = 1000;  // the run goes on however often the player is caught
        const int32_t livesAtStart = Lives;
        ExcursionPlayer player(run.seed);
        int32_t captures = 0;
        for (int frame = 0; frame < 800 && ClaimedPercent() < 75; ++frame) {
            ShowFrame();
            for (int i = 0; i < 3; ++i) {
                const int32_t claimed = ClaimedPixels;
                player.Step();
                captures += ClaimedPixels != claimed;
                ASSERT_TRUE(InvariantsHold()) << "after the player's step in frame " << frame;
                MoveMonsters();
                ASSERT_TRUE(InvariantsHold()) << "after the monsters' step in frame " << frame;
            }
        }
        // The run did what play does: it claimed ground, and monsters got in the way.
        EXPECT_GT(captures, 5);
        EXPECT_GT(ClaimedPercent(), 2);
        EXPECT_LT(Lives, livesAtStart);
    }
}

}  // namespace
