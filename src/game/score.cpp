/*
 * Adds points, granting one life when the score passes a higher multiple of PointsPerLife.
 */
#include "game/score.h"

#include "audio/effects.h"

int32_t Score = 0;
int32_t Lives = 3;

void AddScore(int32_t points) {
    const int32_t old = Score;
    Score = old + points;
    if (Score / PointsPerLife * PointsPerLife > old / PointsPerLife * PointsPerLife) {
        PlayExtraLife();
        Lives += 1;
    }
}
