// Games recorded as the robot plays them, checked by playing them again: the robot's game over
// levels 1 and 2 ends exactly as recorded, a game cut short by the program's end too, and one key
// answer changed makes a different game.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/playfield.h"
#include "game/score.h"
#include "platform/headless.h"
#include "platform/headless_audio.h"
#include "platform/win_api.h"
#include "robot/robot_game.h"
#include "screens/game_flow.h"
#include "screens/recorded_game.h"
#include "support/temp_folder.h"
#include "verify/replay_check.h"

namespace fs = std::filesystem;

namespace {

class RecordedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* archive : {"DATA.ONE", "VIDEO.ONE", "ONLY.ONE"})
            fs::copy_file(fs::path(TRAZO_GAME_DATA_DIR) / archive, folder_.Path() / archive);
        Headless::Reset();
        HeadlessAudio::Reset();
    }
    void TearDown() override {
        ResetRecordedGames();
        Headless::Reset();
    }

    static Recording Read(const std::string& path) {
        Recording recording;
        std::string fault;
        EXPECT_TRUE(ReadRecordingFile(path, &recording, &fault)) << fault;
        return recording;
    }

    TempFolder folder_{"recorded"};
};

// The answer of one poll turned round for one key: the run that holds the poll is split around it.
Recording WithAnswerChanged(Recording recording, uint64_t poll, uint8_t key) {
    uint64_t start = 0;
    for (size_t i = 0; i < recording.items.size(); ++i) {
        RecordedItem& item = recording.items[i];
        if (poll >= start + item.polls) {
            start += item.polls;
            continue;
        }
        const uint64_t after = start + item.polls - poll - 1;
        item.polls = after;
        recording.items.insert(
            recording.items.begin() + static_cast<std::ptrdiff_t>(i),
            {{poll - start, RecordedChange::KeyFlips, key}, {1, RecordedChange::KeyFlips, key}});
        return recording;
    }
    ADD_FAILURE() << "no poll " << poll;
    return recording;
}

}  // namespace

TEST_F(RecordedGameTest, TheRobotsTwoLevelsPlayAgainExactlyAndAChangedAnswerDoesNot) {
    RecordGamesTo("robot.trz");
    int32_t score = 0, lives = 0;
    {
        robot::RobotGame game(1);
        while (LevelIndex < 2 && game.Counts().frames < 60000) {
            game.Frame();
            ASSERT_EQ(game.Violation(), "");
        }
        ASSERT_EQ(LevelIndex, 2);
        score = Score;
        lives = Lives;
        // The player leaves with Esc and lets go of it a moment later.
        Headless::SetKeyDown(VK_ESCAPE, true);
        Headless::SetClockStep(1);
        Headless::At(Headless::Now() + FrameInterval + 200,
                     [] { Headless::SetKeyDown(VK_ESCAPE, false); });
        game.Frame();
        Headless::SetClockStep(0);
        ASSERT_EQ(LastRecordingWritten(), "robot.trz");
    }
    RecordGamesTo("");
    const Recording recording = Read("robot.trz");
    EXPECT_EQ(recording.figures.cutShort, 0);
    EXPECT_EQ(recording.figures.level, 3);
    EXPECT_EQ(recording.figures.score, score);
    EXPECT_EQ(recording.figures.lives, lives);
    EXPECT_GT(recording.figures.frames, 1000u);

    const verify::Outcome same = verify::CheckRecording(recording);
    EXPECT_TRUE(same.same) << same.differences;
    EXPECT_EQ(same.figures.score, score);
    EXPECT_EQ(same.figures.fieldHash, recording.figures.fieldHash);

    // The game's first poll asks for the right cursor key (the player's first step).
    const Recording changed = WithAnswerChanged(recording, 0, VK_RIGHT);
    const std::vector<uint8_t> bytes = EncodeRecording(changed);
    FILE* file = std::fopen("changed.trz", "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const verify::Outcome differs = verify::CheckRecording(Read("changed.trz"));
    EXPECT_FALSE(differs.same);
    EXPECT_NE(differs.differences, "");
}

TEST_F(RecordedGameTest, AGameCutShortByTheProgramsEndPlaysAgainToWhereItStopped) {
    RecordGamesTo("short.trz");
    {
        robot::RobotGame game(7);
        for (int frame = 0; frame < 400; ++frame) game.Frame();
        RecordProgramEnd();
    }
    RecordGamesTo("");
    const Recording recording = Read("short.trz");
    EXPECT_EQ(recording.figures.cutShort, 1);
    EXPECT_EQ(recording.figures.frames, 400u);
    const verify::Outcome outcome = verify::CheckRecording(recording);
    EXPECT_TRUE(outcome.same) << outcome.differences;
}

TEST_F(RecordedGameTest, AnUnreadableFileIsNamedWithItsFault) {
    FILE* file = std::fopen("cut.trz", "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite("TRAZOREC\x01", 1, 9, file);
    std::fclose(file);
    Recording recording;
    std::string fault;
    EXPECT_FALSE(ReadRecordingFile("cut.trz", &recording, &fault));
    EXPECT_EQ(fault, "cut.trz: ends inside its header");
    EXPECT_FALSE(ReadRecordingFile("missing.trz", &recording, &fault));
    EXPECT_EQ(fault, "missing.trz: No such file or directory");
}
