// The credits: the makers picture revealed over the logo column by column, then held until a key
// brings the menu back with the credits entry marked.
#pragma once

#include "display/surface.h"

extern Surface* LogoSurface;
extern Surface* MakersSurface;  // black lets the logo show through

// Columns are revealed no faster than one every this many milliseconds.
constexpr uint32_t RevealColumnInterval = 2;

void ShowCredits();
void RevealCredits();
void CreditsProc();
