// Game controllers through SDL's game controller interface, plugged in and out at any time. Their
// buttons stand for the keys the screens poll: the d-pad and the left stick for the cursor keys,
// A and Start for Enter, B and Back for Esc, Y for P. The hot keys stay on the keyboard, and a
// button makes no key-down message: it is seen where keys are polled, by the key-release waits too.
#pragma once

#include <SDL.h>

// Starts SDL's game controller subsystem; the controllers already plugged in arrive as events. Up
// to four are open at a time; one plugged in beyond them is opened once another is unplugged.
void StartGamepads();
// Takes a controller event (plugged in, out, a button, an axis); false for every other event.
bool HandleGamepadEvent(const SDL_Event& event);
// Whether a button or the stick of any open controller holds the virtual key down.
bool GamepadKeyIsDown(int virtualKey);
// Whether B holds Esc down (as Back always does).
void SetGamepadBIsEscape(bool escape);
int OpenGamepadCount();
void CloseGamepads();
