// The automatic player at a whole game on the headless back end, with the game's own data: it
// must win the first two levels with fixed random numbers, and the field must hold together
// after every frame.
#include "robot/robot_game.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_loop.h"
#include "display/surface.h"
#include "game/game_test_support.h"
#include "game/monsters.h"
#include "game/player.h"
#include "game/playfield.h"
#include "game/score.h"
#include "platform/headless.h"
#include "platform/headless_audio.h"
#include "screens/game_flow.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class RobotTest : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        for (const char* archive : {"DATA.ONE", "VIDEO.ONE", "ONLY.ONE"})
            fs::copy_file(fs::path(TRAZO_GAME_DATA_DIR) / archive, folder_.Path() / archive);
        Headless::Reset();
        HeadlessAudio::Reset();
    }
    TempFolder folder_{"robot"};
};

TEST_P(RobotTest, WinsTheFirstTwoLevelsWithTheFieldWholeAfterEveryFrame) {
    robot::RobotGame game(GetParam());
    int32_t wonScore = -1, wonLives = -1;
    int levelsWon = 0;
    while (LevelIndex < 2 && game.Counts().frames < 60000) {
        const int32_t level = LevelIndex;
        const bool complete = LevelComplete;
        game.Frame();
        ASSERT_EQ(game.Violation(), "");
        ASSERT_EQ(game.Counts().games, 1) << "the robot lost the game";
        if (!complete && LevelComplete) {
            EXPECT_GE(ClaimedPercent(), WinningPercent);
            EXPECT_EQ(StateProc, GameFrame);
            wonScore = Score;
            wonLives = Lives;
        }
        if (LevelIndex != level) {
            // The next level: a fresh field and its own monsters, score and lives kept.
            levelsWon += 1;
            EXPECT_FALSE(LevelComplete);
            EXPECT_EQ(Score, wonScore);
            EXPECT_EQ(Lives, wonLives);
            EXPECT_LT(ClaimedPercent(), 5);
            EXPECT_EQ(BouncerCount + SnakeCount + DrifterCount, LevelIndex == 1 ? 3 : 4);
        }
    }
    EXPECT_EQ(levelsWon, 2);
    EXPECT_GT(game.Counts().captures, 2);
    EXPECT_GT(Score, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RobotTest, ::testing::Values(1u, 2026u));

TEST_F(RobotTest, TheFieldCheckNamesWhatBroke) {
    robot::RobotGame game(5);
    for (int i = 0; i < 40; ++i) game.Frame();
    ASSERT_EQ(robot::CheckField(), "");
    EXPECT_EQ(robot::UnlinedPixels(OpenCode), 0);
    ASSERT_EQ(ReadPixel(PlayfieldSurface, 100, 100), OpenCode);
    // Claimed ground that the count does not know, and then a pixel only one surface has.
    FillSurfaceRect(PlayfieldSurface, 100, 100, 101, 101, BackgroundCopy[100 * 640 + 100]);
    FillSurfaceRect(BackupSurface, 100, 100, 101, 101, BackgroundCopy[100 * 640 + 100]);
    EXPECT_NE(robot::CheckField().find("ClaimedPixels"), std::string::npos);
    EXPECT_GT(robot::UnlinedPixels(OpenCode), 0);
    FillSurfaceRect(PlayfieldSurface, 200, 100, 201, 101, TrailCode);
    EXPECT_EQ(robot::CheckField(), "the copy differs at 200,100");
}

// The robot counts on claiming what the game's fill claims: a region is lost to a monster only
// where a row's run of open ground ends at it, so ground between two old snakes' lines, running
// from wall to wall, is claimed.
class RobotFieldTest : public game_test::GameTest {};

TEST_F(RobotFieldTest, CutsOffGroundBesideASnakesLineAsTheGameClaimsIt) {
    Fill(2, 2, 638, 478, LineCode);
    Fill(300, 200, 340, 204, SnakeCode);
    Fill(300, 201, 340, 203, OpenCode);
    const int32_t before = ClaimedPixels;
    robot::Robot robot;
    for (int step = 0; step < 3000 && ClaimedPixels == before; ++step) {
        const robot::Move move = robot.Decide();
        if (move == robot::Move::None)
            Keys({});
        else
            Keys({robot::KeyFor(move)});
        PlayerStep();
    }
    EXPECT_EQ(ClaimedPixels, before + 2 * 40);
    EXPECT_EQ(Lives, 3);
    EXPECT_EQ(Map(300, 200, 40, 1), std::vector<std::string>{std::string(40, 'S')});
    EXPECT_EQ(Map(300, 203, 40, 1), std::vector<std::string>{std::string(40, 'S')});
    EXPECT_TRUE(InvariantsHold());
}

}  // namespace
