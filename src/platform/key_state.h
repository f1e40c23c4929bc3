// The keyboard test that the screens and the player's steps poll, over the asynchronous key state.
// It lives with the key state rather than with the screens so that the rules can read their keys
// without reaching up to the screens or the program.
#pragma once

// 1 while the key (a virtual-key code) is down at the moment of the call, else 0.
int IsKeyDown(int virtualKey);

// Sees every answer of IsKeyDown as the keyboard gives it and returns the one the caller gets: a
// recorder notes them, a replay answers from its recording instead. Null: the keyboard answers.
using KeyPollTap = int (*)(int virtualKey, int down);
extern KeyPollTap KeyPollFilter;

// Whether a game controller's B button counts as Esc (its Back button always does). The title and
// the menu switch it off: Esc there leaves the program, which a pad player reaching for B as the
// button that goes back does not mean.
void SetPadBIsEscape(bool escape);
