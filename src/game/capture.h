// Area capture: the two flood fills of the game, turning a trail into claimed line or back into
// open ground, and claiming the monster-free regions beside a closed trail.
#pragma once

#include <cstdint>

#include "display/surface.h"

// Each fill's own stack of pending seeds; a push is made only while it holds this many or fewer,
// so it never holds more than one more. What does not fit is dropped.
constexpr int32_t SeedStackLimit = 500;

// Replaces the 4-connected run of target pixels reached from (x, y), pixel by pixel. Turning
// playfield pixels into line counts them as claimed.
void ScanFill(Surface* surface, int32_t x, int32_t y, uint16_t target, uint16_t replacement);
// The trail next to (x, y) becomes claimed line, on the playfield and then on its undo copy.
void CloseTrail(int32_t x, int32_t y);
// The trail next to (x, y) becomes open ground again.
void ClearTrail(int32_t x, int32_t y);
// Fills the open region around (x, y) with the background picture. False when a monster was met
// at the end of a run and the fill was abandoned half done; true otherwise.
bool CaptureFill(Surface* surface, int32_t x, int32_t y);
// Claims every monster-free region beside the two ends of a closed trail: (px, py) where it
// closed, (sx, sy) its first pixel.
void CaptureRegions(int32_t px, int32_t py, int32_t sx, int32_t sy);
// How many seeds the fills have dropped for want of room since the program started.
extern int64_t DroppedSeeds;
