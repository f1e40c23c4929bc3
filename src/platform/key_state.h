// The keyboard test that the screens and the player's steps poll, over the asynchronous key state.
// It lives with the key state rather than with the screens so that the rules can read their keys
// without reaching up to the screens or the program.
#pragma once

// 1 while the key (a virtual-key code) is down at the moment of the call, else 0.
int IsKeyDown(int virtualKey);
