// A seat at a headless game that nobody watches or hears, shared by the robot and the recording
// checker: the display set up, music and effects loaded but switched off. Leaving it releases the
// game and all it loaded and puts the switches and the screen procedure back as they were, so that
// whoever ran a game here (a test among others) finds the program's globals as it left them.
#pragma once

#include <cstdint>

#include "audio/effects.h"
#include "audio/music.h"
#include "display/display.h"
#include "platform/win_api.h"
#include "screens/game_flow.h"
#include "screens/screen.h"

struct SilentSeat {
    uint8_t musicOff;
    uint8_t effectsOff;
    StateProcedure stateProc;
};

inline SilentSeat TakeSilentSeat() {
    const SilentSeat seat{MusicOff, EffectsOff, StateProc};
    InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL);
    MusicOff = 1;
    EffectsOff = 1;
    InitMusic();
    LoadEffects();
    return seat;
}

inline void LeaveSilentSeat(const SilentSeat& seat) {
    ReleaseGame();
    delete GameOverPicture;
    GameOverPicture = nullptr;
    ShutdownMusic();
    ReleaseEffects();
    ShutDownDisplay();
    MusicOff = seat.musicOff;
    EffectsOff = seat.effectsOff;
    StateProc = seat.stateProc;
}
