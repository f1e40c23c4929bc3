// Score and the extra life for every multiple of 5000 passed.
#include <gtest/gtest.h>

#include "game_test_support.h"

using namespace game_test;

namespace {

using ScoreTest = GameTest;

// Each row gives a starting score, the points added, the score expected and the lives expected
// from 3. For example, 4990 + 10020 = 15010 passes 5000, 10000 and 15000 yet gives one life;
// reaching 5000 exactly counts, but starting on it does not.
TEST_F(ScoreTest, PassingMultiplesOfFiveThousandGivesOneLifeACall) {
    const struct {
        int32_t score, points, after, lives;
    } cases[] = {{4990, 20, 5010, 4}, {4990, 10020, 15010, 4}, {0, 0, 0, 3},
                 {4999, 1, 5000, 4},  {5000, 4999, 9999, 3},   {5001, 100, 5101, 3},
                 {9999, 1, 10000, 4}, {0, 4999, 4999, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        Score = c.score;
        Lives = 3;
        AddScore(c.points);
        EXPECT_EQ(Score, c.after);
        EXPECT_EQ(Lives, c.lives);
        EXPECT_EQ(Heard(), c.lives == 4 ? ExtraLifeLevel : 0);
    }
}

TEST_F(ScoreTest, TheLifeIsGivenAlsoWithEffectsOff) {
    // With sound silenced the life still arrives, and Heard() reports 0.
    EffectsOff = 0xFF;
    Score = 4990;
    AddScore(20);
    EXPECT_EQ(Lives, 4);
    EXPECT_EQ(Heard(), 0);
    EffectsOff = 0;
}

}  // namespace
