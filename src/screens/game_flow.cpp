#include "screens/game_flow.h"

#include "audio/effects.h"
#include "audio/music.h"
#include "display/display.h"
#include "game/monsters.h"
#include "game/player.h"
#include "game/playfield.h"
#include "image/image_loader.h"
#include "platform/win_api.h"
#include "screens/recorded_game.h"
#include "screens/screen.h"
#include "screens/status_line.h"
#include "screens/title.h"

bool LevelComplete = false;
uint32_t LastFrameTime = 0;
Surface* PausePicture = nullptr;
Picture* GameOverPicture = nullptr;

namespace {

void ShowBlackScreen() {
    ClearBackBuffer(0);
    Present();
    ClearBackBuffer(0);
}

// The level's playfield on both buffers of the flipping pair.
void ShowNewPlayfield() {
    ShowPlayfield();
    Present();
    ShowPlayfield();
}

void BeginLevel() {
    SetUpLevel();
    ResetPlayer();
    CreateMonsters(LevelIndex + 1);
    ShowBlackScreen();
    PlayGo();
    FrameCount = 0;
    ShowNewPlayfield();
}

void StartNextLevel() {
    LevelIndex += 1;
    LevelComplete = false;
    BeginLevel();
}

// The whole screen changes: the final state of the level, then the level-complete screen.
void WinLevel() {
    ShowPlayfield();
    DrawMonsters();
    DrawPlayer();
    DrawStatus();
    Present();
    ShowLevelComplete();
    Present();
    LevelComplete = true;
}

void EndGame() {
    RecordGameEnd();
    ReleaseGame();
    ShowGameOver();
    WaitForKeysUp({VK_ESCAPE});
}

void Pause() {
    WaitForKeysUp({PauseKey});
    ShowPausePicture();
    StateProc = PauseFrame;
}

}  // namespace

void StartGame() {
    RecordGameStart();
    LoadImageFile("PAUSED.JPG", &PausePicture, nullptr);
    if (PausePicture != nullptr) SetSourceKey(PausePicture, 0);
    ShowBlackScreen();
    LoadStatus();
    LoadSprites();
    delete DirtyRects;
    DirtyRects = new DirtyList{};
    LevelIndex = 0;
    LevelComplete = false;
    SetUpLevel();
    ResetPlayer();
    CreateMonsters(1);
    ShowBlackScreen();
    PlayGo();
    FrameCount = 0;
    ShowNewPlayfield();
    GameOver = false;
    LastFrameTime = timeGetTime();
    StateProc = GameFrame;
    PlayGameMusic();
}

void ReleaseGame() {
    ReleaseLevel();
    ReleaseStatus();
    delete DirtyRects;
    DirtyRects = nullptr;
    if (PausePicture != nullptr) PausePicture->Release();
    PausePicture = nullptr;
}

void GameFrame() {
    // Nothing catches up on lost time: a slow frame slows the game down.
    if (timeGetTime() - LastFrameTime < FrameInterval) return;
    LastFrameTime = timeGetTime();
    FrameCount += 1;
    RecordGameFrame();

    if (LevelComplete) {
        if (AnyKeyDown({VK_RETURN, VK_ESCAPE, VK_SPACE})) {
            WaitForKeysUp({VK_RETURN, VK_ESCAPE, VK_SPACE});
            StartNextLevel();
        }
        return;
    }

    // What is on the screen after the flush is the state the previous frame ended in.
    EraseMonsters();
    ErasePlayer();
    DrawMonsters();
    DrawPlayer();
    DrawStatus();
    FlushDirty(DirtyRects);
    for (int step = 0; step < 3; ++step) {
        PlayerStep();
        MoveMonsters();
    }

    // A level won in the frame that ends the game shows its screen, then the game-over screen.
    if (ClaimedPercent() >= WinningPercent) WinLevel();
    if (GameOver || IsKeyDown(VK_ESCAPE)) {
        EndGame();
        return;
    }
    if (IsKeyDown(PauseKey)) {
        Pause();
        return;
    }
    // The help box belongs to the window procedure; the game only lets go of the key.
    if (IsKeyDown(VK_F1)) WaitForKeysUp({VK_F1});
}

void PauseFrame() {
    if (!IsKeyDown(PauseKey)) return;
    WaitForKeysUp({PauseKey});
    PutBackGameScreen();
    StateProc = GameFrame;
}

void ShowPausePicture() {
    // The pause picture shows over the frozen game; without it the game still stands still.
    if (PausePicture != nullptr)
        BlitRectKeyed(FrontBuffer, 0, 0, RECT{0, 0, ScreenWidth, ScreenHeight}, PausePicture);
}

void PutBackGameScreen() {
    // The clock of the last frame stays where it was: the next frame runs at once and its flush
    // puts the whole game screen back.
    ShowPlayfield();
    MarkDirty(DirtyRects, RECT{0, 0, ScreenWidth, ScreenHeight});
}

void ShowLevelComplete() {
    char name[32];
    FormatLevelPictureName(name, sizeof name, LevelIndex);
    Surface* background = nullptr;
    LoadImageFile(name, &background, nullptr);
    if (background != nullptr) {
        BlitScreen(BackBuffer, background);
        background->Release();
    }
    Surface* overlay = nullptr;
    LoadImageFile("COMPLET.PIX", &overlay, nullptr);
    if (overlay != nullptr) {
        Picture* picture = new Picture(overlay, 0, 0, ScreenWidth, ScreenHeight);
        overlay->Release();
        picture->DrawKeyed(BackBuffer, 0, 0);
        delete picture;
    }
}

void ShowGameOver() {
    PlayTitleMusic();
    GameOverPicture = new Picture("GAMEOVER.PIX", 0, 0, ScreenWidth, ScreenHeight);
    PlayDeath();  // also when the game ends by Escape
    GameOverPicture->DrawKeyed(BackBuffer, 0, 0);
    Present();
    StateProc = GameOverFrame;
}

void GameOverFrame() {
    // After a replay the title comes back by itself, as the replay began without a key.
    if (!AnyKeyDown({VK_ESCAPE, VK_RETURN, VK_SPACE}) && !ReplayOverShown()) return;
    ClearBackBuffer(0);
    Present();
    delete GameOverPicture;
    GameOverPicture = nullptr;
    ShowTitle();
    WaitForKeysUp({VK_ESCAPE, VK_RETURN, VK_SPACE});
}
