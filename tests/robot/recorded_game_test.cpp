// Games recorded as the robot plays them, checked by playing them again: the robot's game over
// levels 1 and 2 ends exactly as recorded, a game cut short by the program's end too, and one key
// answer changed makes a different game.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/window_proc.h"
#include "best/best_games.h"
#include "display/display.h"
#include "game/monsters.h"
#include "game/playfield.h"
#include "game/score.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "platform/win_api.h"
#include "robot/robot_game.h"
#include "screens/game_flow.h"
#include "screens/recorded_game.h"
#include "screens/title.h"
#include "silent_seat.h"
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
        ResetBestGames();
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
    std::vector<RecordedItem> items = RecordedItems(recording.answers);
    uint64_t start = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        RecordedItem& item = items[i];
        if (poll >= start + item.polls) {
            start += item.polls;
            continue;
        }
        const uint64_t after = start + item.polls - poll - 1;
        item.polls = after;
        items.insert(
            items.begin() + static_cast<std::ptrdiff_t>(i),
            {{poll - start, RecordedChange::KeyFlips, key}, {1, RecordedChange::KeyFlips, key}});
        recording.answers = EncodeRecordedItems(items);
        return recording;
    }
    ADD_FAILURE() << "no poll " << poll;
    return recording;
}

// The robot plays some frames, then P is pressed (and let go a moment later) and the pause lasts
// a few turns of the main loop; then the program ends. The game is written to path.
void RecordGamePausedAtItsEnd(const std::string& path) {
    RecordGamesTo(path);
    robot::RobotGame game(3);
    for (int frame = 0; frame < 120; ++frame) game.Frame();
    Headless::SetKeyDown(PauseKey, true);
    Headless::SetClockStep(1);
    Headless::At(Headless::Now() + FrameInterval + 40,
                 [] { Headless::SetKeyDown(PauseKey, false); });
    Headless::AdvanceClock(FrameInterval);
    StateProc();
    Headless::SetClockStep(0);
    EXPECT_EQ(StateProc, PauseFrame);
    for (int turn = 0; turn < 30; ++turn) {
        Headless::AdvanceClock(1);
        StateProc();
    }
    RecordProgramEnd();
    RecordGamesTo("");
}

// Turns of the main loop for a replay on screen, until the title shows (true) or the turns run
// out (false); leave runs before each turn.
bool ReplayReachesTheTitle(int turns, const std::function<void(int)>& before = nullptr) {
    StartReplay();
    bool gameOverSeen = false;
    for (int turn = 0; turn < turns; ++turn) {
        if (before) before(turn);
        Headless::AdvanceClock(FrameInterval);
        if (!ReplayPaused()) StateProc();
        if (StateProc == GameOverFrame) gameOverSeen = true;
        if (StateProc == TitleProc) return gameOverSeen;
    }
    return false;
}

// What the screen shows, as one number (64-bit FNV-1a of its pixels).
uint64_t ScreenHash() {
    uint64_t hash = 0xCBF29CE484222325ull;
    const int stride = FrontBuffer->Pitch() / 2;
    for (int32_t y = 0; y < ScreenHeight; ++y)
        for (int32_t x = 0; x < ScreenWidth; ++x)
            hash = (hash ^ FrontBuffer->Pixels()[y * stride + x]) * 0x100000001B3ull;
    return hash;
}

// A game of 400 frames by the robot, cut short by the program's end, written to path.
void RecordShortGame(const std::string& path) {
    RecordGamesTo(path);
    {
        robot::RobotGame game(7);
        for (int frame = 0; frame < 400; ++frame) game.Frame();
        RecordProgramEnd();
    }
    RecordGamesTo("");
}

}  // namespace

// A game cut short while paused: its replay ends the pause when its answers are over and goes on
// to the game-over screen and the title; verify finds it as recorded.
TEST_F(RecordedGameTest, AReplayThatEndsInAPauseReachesTheTitle) {
    RecordGamePausedAtItsEnd("paused.trz");
    Recording recording = Read("paused.trz");
    EXPECT_EQ(recording.figures.cutShort, 1);
    const verify::Outcome outcome = verify::CheckRecording(recording);
    EXPECT_TRUE(outcome.same) << outcome.differences;

    const SilentSeat seat = TakeSilentSeat();
    ReplayGame(recording);
    EXPECT_TRUE(ReplayReachesTheTitle(1000));
    ResetRecordedGames();
    LeaveSilentSeat(seat);
}

// Esc during a recorded pause, and Esc while the player paused the replay with P: the replay is
// left to the game-over screen and the title.
TEST_F(RecordedGameTest, EscLeavesAReplayFromItsPauses) {
    RecordGamePausedAtItsEnd("paused.trz");
    const Recording recording = Read("paused.trz");
    const SilentSeat seat = TakeSilentSeat();
    for (const int pausedBy : {0, 1}) {
        ReplayGame(recording);
        bool left = false;
        EXPECT_TRUE(ReplayReachesTheTitle(1000, [&](int turn) {
            if (left) return;
            if (pausedBy == 0 && StateProc == PauseFrame) {
                LeaveReplay();  // Esc in the recorded pause
                left = true;
            }
            if (pausedBy == 1 && StateProc == GameFrame && turn > 20) {
                ToggleReplayPause();  // P: the player pauses the replay
                EXPECT_TRUE(ReplayPaused());
                LeaveReplay();  // then Esc
                left = true;
            }
        })) << pausedBy;
        EXPECT_TRUE(left);
        ResetRecordedGames();
    }
    LeaveSilentSeat(seat);
}

// A replay watched on screen says how it ended beside its recording, on the standard output (the
// browser's page shows it): as recorded (a game cut short in its pause, and one cut short between
// two game frames, also when the player leaves as its last answer has been given), differently (a
// recording whose score was changed), or left by the player before its end.
TEST_F(RecordedGameTest, AWatchedReplaySaysHowItEnded) {
    RecordGamePausedAtItsEnd("paused.trz");
    RecordGamesTo("short.trz");
    {
        robot::RobotGame game(7);
        for (int frame = 0; frame < 200; ++frame) game.Frame();
        RecordProgramEnd();
    }
    RecordGamesTo("");
    const Recording recordings[] = {Read("paused.trz"), Read("short.trz")};
    const SilentSeat seat = TakeSilentSeat();
    enum Leave { Watched, LeftEarly, LeftAtEnd };
    const struct {
        int recording;
        int scoreChange;
        uint64_t hashChange;
        Leave leave;
        const char* said;
    } cases[] = {
        {0, 0, 0, Watched, "trazo: the replay ended as recorded: level 1, score "},
        {1, 0, 0, Watched, "trazo: the replay ended as recorded: level 1, score "},
        {0, 5, 0, Watched, "trazo: the replay ended differently from its recording: level 1"},
        {1, 0, 0, LeftEarly, "trazo: the replay was left before its end, at level 1"},
        // Esc as the last answer has been given, before the turn that takes the figures.
        {0, 0, 0, LeftAtEnd, "trazo: the replay ended as recorded: level 1, score "},
        {1, 0, 0, LeftAtEnd, "trazo: the replay ended as recorded: level 1, score "},
        // Only the playfield differs: the figures are the same, the pixels are not.
        {1, 0, 1, Watched, "trazo: the replay ended differently from its recording: level 1"}};
    for (const auto& c : cases) {
        Recording watched = recordings[c.recording];
        watched.figures.score += c.scoreChange;
        watched.figures.fieldHash ^= c.hashChange;
        ReplayGame(watched, true);
        ::testing::internal::CaptureStdout();
        bool left = false;
        EXPECT_TRUE(ReplayReachesTheTitle(1000, [&](int turn) {
            if (left) return;
            left = (c.leave == LeftEarly && turn == 30) || (c.leave == LeftAtEnd && ReplayAtEnd());
            if (left) LeaveReplay();
        }));
        EXPECT_EQ(left, c.leave != Watched);
        const std::string said = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << c.recording << ": " << said;
        EXPECT_EQ(said.find("another playfield") != std::string::npos, c.hashChange != 0) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        ResetRecordedGames();
    }
    LeaveSilentSeat(seat);
}

// A game closed before its first frame verifies (nothing was played, and nothing differs).
TEST_F(RecordedGameTest, AGameClosedBeforeItsFirstFrameVerifies) {
    RecordGamesTo("unplayed.trz");
    {
        const SilentSeat seat = TakeSilentSeat();
        StartGame();
        RecordProgramEnd();
        LeaveSilentSeat(seat);
    }
    RecordGamesTo("");
    const Recording recording = Read("unplayed.trz");
    EXPECT_EQ(recording.figures.frames, 0u);
    const verify::Outcome outcome = verify::CheckRecording(recording);
    EXPECT_TRUE(outcome.same) << outcome.differences;
}

// A new game never replaces an earlier file: a recording, a link (followed nowhere) or a device of
// the name stays as it was, and the game goes to the next free name.
TEST_F(RecordedGameTest, AnEarlierFileIsNeverReplaced) {
    std::ofstream("victim.txt") << "precious";
    fs::create_symlink("victim.txt", "game.trz");
    std::ofstream("game-2.trz") << "an earlier game";
    RecordGamesTo("game.trz");
    {
        robot::RobotGame game(5);
        for (int frame = 0; frame < 50; ++frame) game.Frame();
        RecordProgramEnd();
        EXPECT_EQ(LastRecordingWritten(), "game-3.trz");
    }
    RecordGamesTo("");
    EXPECT_TRUE(fs::is_symlink("game.trz"));
    std::ifstream victim("victim.txt");
    std::string text;
    std::getline(victim, text);
    EXPECT_EQ(text, "precious");
    EXPECT_EQ(fs::file_size("game-2.trz"), 15u);
    EXPECT_EQ(Read("game-3.trz").figures.frames, 50u);
    // Nothing but the files named: no temporary is left behind.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(".")) files += entry.path().extension() != ".ONE";
    EXPECT_EQ(files, 4);
}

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

    // Other level pictures (here none that can be read) show other pixels on claimed ground; the
    // game is the same.
    for (const char* picture : {"FELD1.JPG", "FELD2.JPG", "FELD3.JPG"})
        std::ofstream(picture) << "not a picture";
    const verify::Outcome otherData = verify::CheckRecording(recording);
    EXPECT_TRUE(otherData.same) << otherData.differences;
    for (const char* picture : {"FELD1.JPG", "FELD2.JPG", "FELD3.JPG"}) fs::remove(picture);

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

// F2 pressed between two frames of a recorded game is in its recording: the replay shows the
// small sprites from the frame that showed them in the game, and every frame as the game did.
TEST_F(RecordedGameTest, F2PressedDuringAGameIsReplayedFromItsFrame) {
    FastGraphics = 0;
    std::vector<uint64_t> shown;
    RecordGamesTo("f2.trz");
    {
        robot::RobotGame game(9);
        for (int frame = 0; frame < 160; ++frame) {
            if (frame == 80) WindowProc(AppWindow, WM_KEYDOWN, VK_F2, 1);
            game.Frame();
            shown.push_back(ScreenHash());
        }
        ASSERT_NE(FastGraphics, 0);
        RecordProgramEnd();
    }
    RecordGamesTo("");
    FastGraphics = 0;
    const Recording recording = Read("f2.trz");
    EXPECT_EQ(recording.fastGraphics, 0);

    const SilentSeat seat = TakeSilentSeat();
    ReplayGame(recording);
    StartReplay();
    for (size_t frame = 0; frame < shown.size(); ++frame) {
        Headless::AdvanceClock(FrameInterval);
        StateProc();
        ASSERT_EQ(ScreenHash(), shown[frame]) << "frame " << frame;
    }
    EXPECT_NE(FastGraphics, 0);
    ResetRecordedGames();
    LeaveSilentSeat(seat);
    FastGraphics = 0;
}

// A replay played by the program's own message loop: P (pressed, or held so that it repeats)
// pauses it once, and no frame is played until P comes again.
TEST_F(RecordedGameTest, APausedReplayStandsStillUntilPComesAgain) {
    RecordShortGame("short.trz");
    const Recording recording = Read("short.trz");
    const struct {
        const char* name;
        int repeats;  // of P held from 2000 ms, every 33 ms from 2500 ms
    } cases[] = {{"pressed", 0}, {"held", 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Headless::Reset();
        Headless::SetClockStep(1);
        const SilentSeat seat = TakeSilentSeat();
        ReplayGame(recording);
        StartReplay();
        std::vector<uint32_t> frames;  // played by 2001, 3500, 4999 and 6000 ms
        bool pausedBeforeP = false;
        const auto note = [&frames] { frames.push_back(ReplayedFrames()); };
        Headless::At(2000, [] { Headless::PressKey(PauseKey); });
        for (int i = 0; i < c.repeats; ++i)
            Headless::At(2500 + 33 * static_cast<DWORD>(i), [] { Headless::RepeatKey(PauseKey); });
        Headless::At(3000, [] { Headless::ReleaseKey(PauseKey); });
        for (DWORD time : {2001u, 3500u}) Headless::At(time, note);
        Headless::At(4999, [&] {
            note();
            pausedBeforeP = ReplayPaused();
        });
        Headless::At(5000, [] { Headless::PressKey(PauseKey); });
        Headless::At(5050, [] { Headless::ReleaseKey(PauseKey); });
        Headless::At(6000, [&] {
            note();
            Headless::CloseWindow();
        });
        EXPECT_EQ(RunMessageLoop(), 0);
        EXPECT_FALSE(Headless::Starved());
        EXPECT_TRUE(pausedBeforeP);
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_GT(frames[0], 60u);
        EXPECT_EQ(frames[1], frames[0]);
        EXPECT_EQ(frames[2], frames[0]);
        EXPECT_GT(frames[3], frames[2] + 20);
        EXPECT_FALSE(ReplayPaused());
        ResetRecordedGames();
        LeaveSilentSeat(seat);
    }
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

// Without --record, a run that keeps best games records every game for the table: one with points
// is kept there (also when the program's end cut it short) and plays again as it ended; one
// without points, a run that keeps none, and a replay, keep nothing.
TEST_F(RecordedGameTest, AGameWithPointsIsKeptAmongTheBestAndVerifies) {
    const auto play = [](int frames) {
        robot::RobotGame game(7);
        for (int frame = 0; frame < frames; ++frame) game.Frame();
        RecordProgramEnd();
        return Score;
    };
    UseBestGamesFolder("best", false);
    play(400);
    EXPECT_FALSE(fs::exists("best"));
    UseBestGamesFolder("best", true);
    ASSERT_EQ(play(5), 0);
    EXPECT_FALSE(fs::exists("best"));
    ResetRecordedGames();
    const int32_t score = play(400);
    ASSERT_GT(score, 0);
    std::vector<BestGame> games;
    int error = 0;
    ASSERT_TRUE(ReadBestGames("best", &games, &error));
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].header.figures.score, score);
    EXPECT_TRUE(BestGamesNoticePending());
    const Recording recording = Read(games[0].path);
    const verify::Outcome outcome = verify::CheckRecording(recording);
    EXPECT_TRUE(outcome.same) << outcome.differences;

    const SilentSeat seat = TakeSilentSeat();
    ReplayGame(recording);
    EXPECT_TRUE(ReplayReachesTheTitle(1000));
    LeaveSilentSeat(seat);
    ResetRecordedGames();
    EXPECT_EQ(std::distance(fs::directory_iterator("best"), fs::directory_iterator()), 1);
    ResetBestGames();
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
