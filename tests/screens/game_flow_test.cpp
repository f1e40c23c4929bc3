// A running game on the headless back end with the game's own pictures and modules: pacing, the
// order within a frame, level complete and the next level, pause, game over, and a whole game.
#include "screens/game_flow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app/main_loop.h"
#include "audio/music.h"
#include "game/game_test_support.h"
#include "image/image_loader.h"
#include "screens/status_line.h"
#include "screens/title.h"

using namespace game_test;
namespace fs = std::filesystem;

namespace {

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        HeadlessAudio::Reset();
        CopyData();
        Begin();
    }
    void CopyData() {
        for (const char* archive : {"DATA.ONE", "VIDEO.ONE", "ONLY.ONE"})
            fs::copy_file(fs::path(TRAZO_GAME_DATA_DIR) / archive, folder_.Path() / archive);
        // Modules that stay silent for seconds, named so that a test can tell which one plays.
        for (const auto& [file, title] :
             {std::pair{"SOUND/TITEL.MOD", "title"}, std::pair{"SOUND/SPIEL.MOD", "game"}}) {
            audio_test::Bytes module = audio_test::SquareModule(63);
            std::fill_n(module.begin(), 20, 0);
            std::copy_n(title, std::strlen(title), module.begin());
            audio_test::WriteFile(file, module);
        }
    }
    // A display, music and effects, and a game just started.
    void Begin() {
        ASSERT_EQ(InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL), 1);
        baseSurfaces_ = IDirectDrawSurface::LiveCount();
        // Each effect a constant level of its own, so that the mix tells which one played.
        WriteLevelEffects({100, 200, FilledLevel, 400, DeathLevel, ExtraLifeLevel});
        MusicOff = 0;
        EffectsOff = 0;
        IsEnglish = 1;
        InitMusic();
        LoadEffects();
        StartGame();
        HeadlessAudio::Render(44100);  // the start's sounds are over
    }
    void TearDown() override {
        // A test that stops in the middle of a game leaves it for us to end.
        ReleaseGame();
        delete GameOverPicture;
        GameOverPicture = nullptr;
        ReleaseMenuPictures();  // the title screen's, where a test went back to it
        ShutdownMusic();
        ReleaseEffects();
        ShutDownDisplay();
        for (int key :
             {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN, VK_ESCAPE, VK_SPACE, PauseKey})
            Headless::SetKeyDown(key, false);
    }

    // One turn of the message loop a frame's time after the last.
    static void Frame() {
        Headless::AdvanceClock(FrameInterval);
        StateProc();
    }
    static void Hold(std::initializer_list<int> keys) {
        for (int key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) Headless::SetKeyDown(key, false);
        for (int key : keys) Headless::SetKeyDown(key, true);
    }
    // The keys are down when the screen's procedure is called and let go half a second into it,
    // while it waits for them.
    static void PressDuringFrame(std::initializer_list<int> keys) {
        for (int key : keys) Headless::SetKeyDown(key, true);
        const std::vector<int> held(keys);
        Headless::At(Headless::Now() + FrameInterval + 500, [held] {
            for (int key : held) Headless::SetKeyDown(key, false);
        });
        Headless::SetClockStep(1);
        Frame();
        Headless::SetClockStep(0);
        ASSERT_FALSE(Headless::Starved());
    }
    static std::string Music() { return CurrentModule ? CurrentModule->name : "(none)"; }

    // A picture of the game's data, loaded as the game loads it.
    struct Loaded {
        explicit Loaded(const char* name) { LoadImageFile(name, &surface, nullptr); }
        ~Loaded() {
            if (surface) surface->Release();
        }
        uint16_t At(int32_t x, int32_t y) const { return ReadPixel(surface, x, y); }
        Surface* surface = nullptr;
    };

    TempFolder folder_{"game-flow"};
    int baseSurfaces_ = 0;
    // After a game the title screen holds its picture and the menu's three.
    static constexpr int TitlePictures = 4;
};

TEST_F(GameFlowTest, StartShowsTheFieldOnBothBuffersAndWaitsAFrame) {
    EXPECT_EQ(StateProc, GameFrame);
    EXPECT_EQ(LevelIndex, 0);
    EXPECT_EQ(Lives, 3);
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(BouncerCount, 1);
    EXPECT_EQ(Music(), "game");
    EXPECT_EQ(ReadPixel(FrontBuffer, 1, 1), LineCode);
    EXPECT_EQ(ReadPixel(BackBuffer, 1, 1), LineCode);
    EXPECT_EQ(ReadPixel(FrontBuffer, 320, 240), ReadPixel(PlayfieldSurface, 320, 240));

    Headless::AdvanceClock(FrameInterval - 1);
    StateProc();
    EXPECT_EQ(FrameCount, 0);
    Headless::AdvanceClock(1);
    StateProc();
    EXPECT_EQ(FrameCount, 1);
    StateProc();  // no time has passed
    EXPECT_EQ(FrameCount, 1);
}

TEST_F(GameFlowTest, TheScreenShowsWhereThePreviousFrameEnded) {
    Hold({VK_DOWN});
    // Down to below the status line, to a frame whose marker is the largest square.
    while (PlayerY < 40 || (FrameCount + 1) % 16 != 15) Frame();
    const int32_t before = PlayerY;
    Frame();
    EXPECT_EQ(PlayerY, before + 3);
    EXPECT_EQ(ReadPixel(FrontBuffer, 320, before), 0x0000);  // the marker's centre
    EXPECT_EQ(ReadPixel(FrontBuffer, 317, before - 3), 0xFFFF);
    EXPECT_EQ(ReadPixel(FrontBuffer, 317, before + 3), OpenCode);  // not yet where it is now
}

TEST_F(GameFlowTest, TheStatusLineCoversTheMarkerWhereItIsOpaque) {
    // A pixel of the strip that is neither transparent nor the marker's black or white, over
    // open ground.
    ClearBackBuffer(0);
    ASSERT_NE(StatusPicture, nullptr);
    StatusPicture->DrawKeyed(BackBuffer, 0, 0);
    int32_t x = -1, y = -1;
    for (int32_t row = 8; row < 20 && x < 0; ++row)
        for (int32_t column = 100; column < 600 && x < 0; ++column) {
            const uint16_t v = ReadPixel(BackBuffer, column, row);
            if (v != 0 && v != 0xFFFF) x = column, y = row;
        }
    ASSERT_GE(x, 0);
    const uint16_t strip = ReadPixel(BackBuffer, x, y);
    ShowPlayfield();
    PlayerX = x;
    PlayerY = y;
    Frame();
    EXPECT_EQ(ReadPixel(FrontBuffer, x, y), strip);  // not the marker's black centre
}

TEST_F(GameFlowTest, SeventyFivePerCentShowsThePictureAndTheNextKeyStartsTheNextLevel) {
    for (int key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) {
        SCOPED_TRACE(key);
        const int32_t level = LevelIndex;
        Score = 1234;
        Lives = 5;
        ClaimedPixels = 230399;  // 74 %
        Frame();
        EXPECT_FALSE(LevelComplete);
        ClaimedPixels = 230400;  // 75 %
        Frame();
        ASSERT_TRUE(LevelComplete);

        // The whole picture of the level just won, under the overlay.
        char name[16];
        FormatLevelPictureName(name, sizeof name, level);
        const Loaded picture(name), overlay("COMPLET.PIX");
        ASSERT_NE(picture.surface, nullptr);
        ASSERT_NE(overlay.surface, nullptr);
        int32_t shown = 0, covered = 0;
        for (int32_t y = 0; y < 480; y += 7)
            for (int32_t x = 0; x < 640; x += 7) {
                const uint16_t over = overlay.At(x, y);
                const uint16_t expected = over != 0 ? over : picture.At(x, y);
                ASSERT_EQ(ReadPixel(FrontBuffer, x, y), expected) << x << "," << y;
                (over != 0 ? covered : shown) += 1;
            }
        EXPECT_GT(shown, 1000);
        EXPECT_GT(covered, 100);

        Frame();  // no key: it waits
        EXPECT_TRUE(LevelComplete);
        PressDuringFrame({key});
        EXPECT_FALSE(LevelComplete);
        EXPECT_EQ(LevelIndex, level + 1);
        EXPECT_EQ(Score, 1234);
        EXPECT_EQ(Lives, 5);
        EXPECT_EQ(ClaimedPixels, 4464);
        EXPECT_EQ(FrameCount, 0);
        EXPECT_EQ(BouncerCount + SnakeCount + DrifterCount, (level + 2) + (level + 2) / 2);
        EXPECT_EQ(StateProc, GameFrame);
        FormatLevelPictureName(name, sizeof name, LevelIndex);
        const Loaded next(name);
        EXPECT_EQ(BackgroundCopy[240 * 640 + 320], BackgroundValue(next.At(320, 240)));
    }
}

TEST_F(GameFlowTest, PauseFreezesTheGameAndResumesWithTheWholeScreenAndNoFrameLost) {
    Hold({VK_DOWN});
    Frame();
    Frame();
    const int32_t y = PlayerY, frames = FrameCount;
    const Loaded pause("PAUSED.JPG");
    ASSERT_NE(pause.surface, nullptr);
    PressDuringFrame({PauseKey});
    EXPECT_EQ(StateProc, PauseFrame);
    // The pause picture over the frozen game: black lets the game show through.
    int32_t over = 0;
    for (int32_t x = 0; x < 640; x += 3)
        if (pause.At(x, 240) != 0) {
            EXPECT_EQ(ReadPixel(FrontBuffer, x, 240), pause.At(x, 240));
            ++over;
        }
    EXPECT_GT(over, 0);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(PlayerY, y + 3);  // the frame that saw P moved once more
    EXPECT_EQ(FrameCount, frames + 1);

    PressDuringFrame({PauseKey});
    EXPECT_EQ(StateProc, GameFrame);
    StateProc();  // at once: the pause did not count as a frame's time
    EXPECT_EQ(FrameCount, frames + 2);
    // The whole screen was copied again: nothing of the pause picture is left.
    for (int32_t y = 30; y < 480; y += 10)
        for (int32_t x = 0; x < 640; x += 3)
            ASSERT_EQ(ReadPixel(FrontBuffer, x, y), ReadPixel(BackBuffer, x, y)) << x << "," << y;
}

TEST_F(GameFlowTest, EscapeEndsTheGameWithSoundMusicAndPictureAndReleasesEverything) {
    Frame();
    PressDuringFrame({VK_ESCAPE});
    EXPECT_EQ(StateProc, GameOverFrame);
    EXPECT_EQ(Heard(), DeathLevel);
    EXPECT_EQ(Music(), "title");
    EXPECT_EQ(DirtyRects, nullptr);
    EXPECT_EQ(PlayfieldSurface, nullptr);
    EXPECT_EQ(StatusPicture, nullptr);
    EXPECT_EQ(PausePicture, nullptr);
    ASSERT_NE(GameOverPicture, nullptr);
    // The game-over picture over the last game screen.
    {
        const Loaded overlay("GAMEOVER.PIX");
        int32_t covered = 0;
        for (int32_t y = 30; y < 480; y += 5)
            for (int32_t x = 0; x < 640; x += 5) {
                const uint16_t over = overlay.At(x, y);
                if (over != 0) {
                    EXPECT_EQ(ReadPixel(FrontBuffer, x, y), over);
                    ++covered;
                }
            }
        EXPECT_GT(covered, 100);
        if (overlay.At(1, 470) == 0) {
            EXPECT_EQ(ReadPixel(FrontBuffer, 1, 470), LineCode);  // the border shows around it
        }
    }

    // Escape was let go inside the last game frame; the game-over screen waits for a new press.
    Frame();
    EXPECT_EQ(StateProc, GameOverFrame);
    PressDuringFrame({VK_RETURN});
    EXPECT_EQ(StateProc, TitleProc);
    EXPECT_EQ(GameOverPicture, nullptr);
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), baseSurfaces_ + TitlePictures);
}

TEST_F(GameFlowTest, LosingTheLastLifeEndsTheGameInThatFrame) {
    Lives = 0;
    Hold({VK_DOWN});
    Frame();
    Frame();  // a trail down to row 6, the player at row 7
    Hold({VK_UP});
    Frame();  // back onto the trail, three steps running: the frame plays to its end
    EXPECT_EQ(StateProc, GameOverFrame);
    EXPECT_EQ(Lives, -3);
    EXPECT_EQ(Heard(), DeathLevel);
}

TEST_F(GameFlowTest, AWonLevelInTheFrameTheGameEndsLeadsToGameOverAndANewGameStartsClean) {
    ClaimedPixels = 230400;
    PressDuringFrame({VK_ESCAPE});
    EXPECT_TRUE(LevelComplete);
    EXPECT_EQ(StateProc, GameOverFrame);
    PressDuringFrame({VK_SPACE});
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), baseSurfaces_ + TitlePictures);

    StartGame();
    EXPECT_EQ(LevelIndex, 0);
    EXPECT_FALSE(LevelComplete);
    EXPECT_EQ(ClaimedPixels, 4464);
    EXPECT_EQ(Lives, 3);
    EXPECT_EQ(Score, 0);
    Frame();
    EXPECT_EQ(FrameCount, 1);
    EXPECT_EQ(StateProc, GameFrame);
}

TEST_F(GameFlowTest, MissingOverlaysLeaveTheGamePlayable) {
    // Without the archives of pictures the game still starts, pauses, ends and shows its field.
    GameFlowTest::TearDown();
    for (const char* archive : {"DATA.ONE", "VIDEO.ONE", "ONLY.ONE"}) fs::remove(archive);
    Begin();
    EXPECT_EQ(PausePicture, nullptr);
    Hold({VK_DOWN});
    Frame();
    EXPECT_EQ(PlayerY, 4);
    PressDuringFrame({PauseKey});
    EXPECT_EQ(StateProc, PauseFrame);
    PressDuringFrame({PauseKey});
    ClaimedPixels = 230400;
    Frame();
    EXPECT_TRUE(LevelComplete);
    PressDuringFrame({VK_RETURN});
    PressDuringFrame({VK_ESCAPE});
    EXPECT_EQ(StateProc, GameOverFrame);
    PressDuringFrame({VK_ESCAPE});
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), baseSurfaces_);
}

// The open run on row 240 that holds the most pixels not yet claimed: [first, last].
std::pair<int32_t, int32_t> WidestOpenStretch() {
    std::pair<int32_t, int32_t> best{0, -1};
    int32_t start = -1;
    for (int32_t x = 0; x <= 640; ++x) {
        const bool open = x < 640 && !IsClaimedValue(ReadPixel(PlayfieldSurface, x, 240));
        if (open && start < 0) start = x;
        if (!open && start >= 0) {
            if (x - 1 - start > best.second - best.first) best = {start, x - 1};
            start = -1;
        }
    }
    return best;
}

TEST_F(GameFlowTest, AWholeGameWonLevelNextLevelEveryLifeLostAndBackToTheTitle) {
    // Level 1: cut the field from border to border through the middle of what is still open,
    // until the one bouncer is boxed into less than a quarter.
    int captures = 0;
    int cutKey = VK_DOWN;
    for (int frames = 0; !LevelComplete && frames < 20000; ++frames) {
        const auto [first, last] = WidestOpenStretch();
        const int32_t column = (first + last) / 2;
        if (!Drawing && std::abs(PlayerX - column) > 3) {   // three pixels a frame
            Hold({PlayerX < column ? VK_RIGHT : VK_LEFT});  // along the border
        } else {
            if (!Drawing) cutKey = PlayerY < 240 ? VK_DOWN : VK_UP;
            Hold({cutKey});
        }
        const int32_t claimed = ClaimedPixels;
        Frame();
        captures += ClaimedPixels > claimed;
        ASSERT_NE(StateProc, GameOverFrame);
    }
    ASSERT_TRUE(LevelComplete);
    EXPECT_GE(ClaimedPercent(), 75);
    EXPECT_GE(captures, 2);
    EXPECT_GT(Score, 0);
    const int32_t score = Score;
    const int32_t lives = Lives;

    Hold({});
    PressDuringFrame({VK_RETURN});
    EXPECT_EQ(LevelIndex, 1);
    EXPECT_EQ(Score, score);
    EXPECT_EQ(Lives, lives);

    // Level 2: out into the field and straight back onto the trail, until no life is left.
    int deaths = 0;
    while (StateProc == GameFrame && deaths < 20) {
        Hold({VK_DOWN});
        Frame();
        Hold({VK_UP});
        Frame();
        ++deaths;
    }
    EXPECT_EQ(StateProc, GameOverFrame);
    EXPECT_LT(Lives, 0);
    PressDuringFrame({VK_RETURN});
    EXPECT_EQ(StateProc, TitleProc);
    EXPECT_EQ(DirtyRects, nullptr);
    EXPECT_EQ(StatusPicture, nullptr);
    EXPECT_EQ(StatusFont, nullptr);
    EXPECT_EQ(PausePicture, nullptr);
    EXPECT_EQ(GameOverPicture, nullptr);
    EXPECT_EQ(BackgroundCopy, nullptr);
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), baseSurfaces_ + TitlePictures);
}

}  // namespace
