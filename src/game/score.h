// The player's score and spare lives, and the rule that turns score into extra lives.
#pragma once

#include <cstdint>

constexpr int32_t PointsPerLife = 5000;

extern int32_t Score;
extern int32_t Lives;  // spare lives: the game ends when a life is lost at 0

// Passing one or more multiples of PointsPerLife earns one extra life.
void AddScore(int32_t points);
