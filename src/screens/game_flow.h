// A game from the menu's start to the game-over screen: the paced game frame, the level-complete
// screen and the next level, pause, and game over.
#pragma once

#include <cstdint>

#include "display/surface.h"
#include "image/picture.h"

// A game frame runs at most once in this many milliseconds: 40 frames a second.
constexpr uint32_t FrameInterval = 25;
// The letter key P.
constexpr int PauseKey = 0x50;
// The share of the field, in per cent, that wins a level.
constexpr int32_t WinningPercent = 75;

extern bool LevelComplete;  // the level-complete screen is showing
extern uint32_t LastFrameTime;
extern Surface* PausePicture;     // black is transparent; exists while a game runs
extern Picture* GameOverPicture;  // exists while the game-over screen shows

void StartGame();
// Gives back what a game holds: the level, the status line, the dirty list, the pause picture.
void ReleaseGame();
void GameFrame();
void PauseFrame();
// The pause picture over the frozen game, and the game's screen put back after a pause.
void ShowPausePicture();
void PutBackGameScreen();
void ShowLevelComplete();
void ShowGameOver();
void GameOverFrame();
