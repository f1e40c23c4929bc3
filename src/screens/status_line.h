// The status line over the top of the game screen: the labels as a picture, and the claimed
// percentage, level, score and spare lives written in the status font.
#pragma once

#include "image/picture.h"
#include "screens/bitmap_font.h"

extern Picture* StatusPicture;  // from LoadStatus to ReleaseStatus
extern BitmapFont* StatusFont;

// Once per game: the picture for the language, the font, and a fresh score with three lives.
void LoadStatus();
// Into the back buffer, over the playfield and the player's marker; marks the strip as changed.
void DrawStatus();
void ReleaseStatus();
