// The automatic player at a whole game on the headless back end, with the game's own data: it
// must win the first two levels with fixed random numbers, and the field must hold together
// after every frame.
#include "robot/robot_game.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_loop.h"
#include "audio/effects.h"
#include "audio/music.h"
#include "display/surface.h"
#include "game/game_test_support.h"
#include "game/monsters.h"
#include "game/player.h"
#include "game/playfield.h"
#include "game/score.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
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

TEST_F(RobotTest, LeavesTheSoundSwitchesAndTheScreenProcedureAsItFoundThem) {
    const uint8_t music = MusicOff, effects = EffectsOff;
    const StateProcedure procedure = StateProc;
    for (uint8_t off : {uint8_t{0}, uint8_t{0xFF}}) {
        MusicOff = off;
        EffectsOff = off;
        StateProc = nullptr;
        {
            robot::RobotGame game(1);
            game.Frame();
            EXPECT_EQ(MusicOff, 1);  // silent while it plays
        }
        EXPECT_EQ(MusicOff, off);
        EXPECT_EQ(EffectsOff, off);
        EXPECT_EQ(StateProc, nullptr);
    }
    MusicOff = music;
    EffectsOff = effects;
    StateProc = procedure;
}

TEST_F(RobotTest, ALevelTakingTooLongIsGivenUpAndANewGameBegins) {
    robot::RobotGame game(3);
    game.SetPlaying(false);  // standing still, it never wins
    game.SetStallFrames(20);
    for (int frame = 0; frame < 30 && game.Counts().games == 1; ++frame) game.Frame();
    EXPECT_EQ(game.Counts().stalledLevels, 1);
    EXPECT_EQ(game.Counts().games, 2);
    EXPECT_EQ(StateProc, GameFrame);
    EXPECT_EQ(game.Violation(), "");
}

// A snake pixel that belongs to no snake, put on the field between two frames and shown as the
// game shows any change of the field.
void PutSnakePixel(int32_t x, int32_t y) {
    FillSurfaceRect(PlayfieldSurface, x, y, x + 1, y + 1, SnakeCode);
    FillSurfaceRect(BackupSurface, x, y, x + 1, y + 1, SnakeCode);
    RestoreRect(x, y, x + 1, y + 1);
}

// Shuts the snake in where it stands: at its next step it is trapped and loses its body at once.
void TrapSnake(const Snake& s) {
    const int32_t around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : around)
        if (ReadPixel(PlayfieldSurface, s.x + d[0], s.y + d[1]) == OpenCode)
            PutSnakePixel(s.x + d[0], s.y + d[1]);
}

// Plays the level-complete screen of the level before, so that `level` has just begun.
void ReachLevel(robot::RobotGame& game, int32_t level) {
    game.SetFirstLevel(level);
    for (int i = 0; i < 10 && (LevelIndex + 1 != level || LevelComplete); ++i) game.Frame();
    ASSERT_EQ(LevelIndex + 1, level);
    ASSERT_FALSE(LevelComplete);
}

// Crowded levels mark more rectangles in a frame than the list holds, and a long snake that is
// trapped wipes its whole body at once: after every flush the screen must still be what the frame
// drew.
TEST_F(RobotTest, TheScreenShowsWhatEveryFrameDrewOnCrowdedLevels) {
    for (int32_t level : {38, 84, 100}) {
        SCOPED_TRACE(level);
        robot::RobotGame game(1000 + level);
        game.SetPlaying(false);  // the player stands still on the border
        ReachLevel(game, level);
        for (int frame = 0; frame < 100; ++frame) {
            // By now the snakes have their whole bodies (up to 180 pixels at level 38).
            if (frame == 70)
                for (int32_t i = 0; i < SnakeCount; ++i) TrapSnake(Snakes[i]);
            game.Frame();
            ASSERT_EQ(game.Violation(), "") << "frame " << frame;
        }
        EXPECT_EQ(Lives, 3);
        EXPECT_GE(game.Counts().screenChecks, 99);
        EXPECT_EQ(game.Counts().screenDiffers, 0);
    }
}

TEST_F(RobotTest, ATrailClosedInTheFrameOfTwoSnakeResetsShowsTheWholeNewField) {
    robot::RobotGame game(1038);
    game.SetPlaying(false);
    ReachLevel(game, 38);
    for (int frame = 0; frame < 70; ++frame) game.Frame();
    // The two longest snakes: together more pixels than the list has room for.
    int32_t first = 0, second = 1;
    for (int32_t i = 0; i < SnakeCount; ++i) {
        if (Snakes[i].BodyLength > Snakes[first].BodyLength) {
            second = first;
            first = i;
        } else if (i != first && Snakes[i].BodyLength > Snakes[second].BodyLength) {
            second = i;
        }
    }
    ASSERT_GT(Snakes[first].BodyLength + Snakes[second].BodyLength, MaxDirtyRects);
    for (int32_t y = 2; y <= 12; ++y) ASSERT_EQ(ReadPixel(PlayfieldSurface, 320, y), OpenCode);

    // One frame down from the border: a trail at (320, 2) and (320, 3), the player at (320, 4).
    Headless::SetKeyDown(VK_DOWN, true);
    game.Frame();
    ASSERT_TRUE(Drawing);
    ASSERT_EQ(PlayerY, 4);
    // A line two pixels ahead. The next frame's first step goes on, the snakes then lose their
    // bodies, and the second step closes the trail at the line.
    for (int32_t y = 6; y <= 12; ++y) {
        FillSurfaceRect(PlayfieldSurface, 320, y, 321, y + 1, LineCode);
        FillSurfaceRect(BackupSurface, 320, y, 321, y + 1, LineCode);
        RestoreRect(320, y, 321, y + 1);
        ClaimedPixels += 1;
    }
    TrapSnake(Snakes[first]);
    TrapSnake(Snakes[second]);
    game.Frame();
    EXPECT_LE(Snakes[first].BodyLength, 2);  // wiped in the first step
    EXPECT_LE(Snakes[second].BodyLength, 2);
    EXPECT_FALSE(Drawing);
    EXPECT_EQ(Lives, 3);
    EXPECT_EQ(ReadPixel(PlayfieldSurface, 320, 3), LineCode);  // the trail became line
    Headless::SetKeyDown(VK_DOWN, false);
    for (int frame = 0; frame < 3; ++frame) {
        game.Frame();
        ASSERT_EQ(game.Violation(), "") << "frame " << frame;
    }
    EXPECT_EQ(game.Counts().screenDiffers, 0);
}

TEST_F(RobotTest, TheScreenCheckNamesWhereTheScreenDiffers) {
    robot::RobotGame game(5);
    for (int i = 0; i < 5; ++i) game.Frame();
    ASSERT_EQ(game.Violation(), "");
    FillSurfaceRect(FrontBuffer, 600, 400, 602, 401, 0x1234);  // never drawn by a frame
    game.Frame();
    EXPECT_EQ(game.Violation(),
              "the screen shows something else than the frame drew in 2 pixels, the first at "
              "600,400 (level 1, frame 6)");
    EXPECT_EQ(game.Counts().screenDiffers, 1);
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
