// The player: a point moved one pixel per step by the cursor keys, drawing a trail over open
// ground; the common procedure for a lost life; the player's marker on the screen.
#pragma once

#include <cstdint>

extern int32_t PlayerX;      // columns 1 .. width - 2
extern int32_t PlayerY;      // rows 1 .. height - 2
extern bool Drawing;         // a trail is being drawn
extern int32_t TrailStartX;  // the first open pixel of the current trail
extern int32_t TrailStartY;
extern bool GameOver;  // a life was lost with none to spare

void ResetPlayer();
void PlayerStep();
void LoseLife();
void ErasePlayer();
void DrawPlayer();
