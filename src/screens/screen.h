// What every screen shares: the procedure the message loop calls for the screen that is showing,
// the language the texts and pictures are chosen in, and the key helpers the screens poll with.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/key_state.h"

using StateProcedure = void (*)();

// The per-frame procedure of the screen that is showing; null ends the program.
extern StateProcedure StateProc;
// 1 unless the user's language is German; set once at start-up.
extern uint8_t IsEnglish;

bool AnyKeyDown(std::initializer_list<int> virtualKeys);
// Polls, without handling messages, until none of the keys is down: one press acts once, and the
// next screen never sees the press that led to it. A quit request ends the wait at once.
void WaitForKeysUp(std::initializer_list<int> virtualKeys);
