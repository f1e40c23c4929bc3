// SDL's message box on Windows, ended by a quit request. Like win32_system.h, it keeps <windows.h>
// in its own file (win32_box.cpp), away from the game's Win32-like names.
#pragma once

#include <SDL.h>

namespace win32 {

// Shows the box on this thread, over its owner (SDL's native Windows box, which keeps the keyboard
// while it is open). While it is open, the game's window closed, a quit request that reaches SDL,
// or Ctrl+C, Ctrl+Break or the console closed where the program was started from a console, ends
// it as if closed without a button, and *quit is set.
// False when no box could be shown.
bool ShowBoxEndedByQuit(const SDL_MessageBoxData& data, int* pressed, bool* quit);

}  // namespace win32
