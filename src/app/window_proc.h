// The window procedure: activation and the restore of the display's buffers, the hidden cursor,
// the end of the program when the window goes, and the hot keys that work on every screen.
#pragma once

#include <cstdint>

// WindowProc itself is declared with the display, which registers it for the window.
#include "display/display.h"

extern int32_t DumpCounter;

void ShowHelpBox();
