// A fresh level for the game benchmarks, as at a level start: the player on the top border, the
// screen showing the empty field; with monsters, they are created from a fixed seed and moved a
// while, so that every run times the same crowd.
#pragma once

#include <cstdint>

#include "display/display.h"
#include "display/random.h"
#include "game/monsters.h"
#include "game/player.h"
#include "game/playfield.h"
#include "game/score.h"
#include "screens/game_flow.h"

namespace BenchLevels {

// The monsters' moves before the frames are timed.
constexpr int32_t WarmUpMoves = 300;
constexpr uint32_t LevelSeed = 19970501;

// Level n (counted from 1), no monsters yet.
inline void FreshLevel(int32_t n) {
    Score = 0;
    Lives = 3;
    LevelIndex = n - 1;
    FrameCount = 0;
    GameOver = false;
    LevelComplete = false;
    BouncerCount = SnakeCount = DrifterCount = 0;
    SetUpLevel();
    ResetPlayer();
    ShowPlayfield();
    ClearDirty(DirtyRects);
}

inline void FreshLevelWithMonsters(int32_t n, uint32_t seed) {
    FreshLevel(n);
    SeedRandom(seed);
    CreateMonsters(n);
    for (int32_t i = 0; i < WarmUpMoves; ++i) MoveMonsters();
    ClearDirty(DirtyRects);
}

}  // namespace BenchLevels
