// The playfield: one screen-sized surface whose pixels are both the picture the player sees and
// the state of every point, its undo copy for the capture fill, the level's background picture,
// and the list of screen rectangles that changed since the last copy to the front buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/surface.h"

// State codes: raw pixel values, the same in both 16-bit layouts. Every other value is claimed
// ground showing the background picture.
constexpr uint16_t OpenCode = 0x0000;     // not yet claimed (black)
constexpr uint16_t LineCode = 0x001F;     // the border and every closed trail (blue)
constexpr uint16_t TrailCode = 0xFFFF;    // the trail being drawn (white)
constexpr uint16_t SnakeCode = 0x03E0;    // a snake's head or body
constexpr uint16_t BouncerCode = 0x7F00;  // a bouncer or a drifter

constexpr int32_t MaxDirtyRects = 250;

// Parts of the back buffer that changed since the last flush.
struct DirtyList {
    int32_t Count;
    RECT Rects[MaxDirtyRects];
};

extern Surface* PlayfieldSurface;
extern Surface* BackupSurface;    // equal to the playfield outside a capture fill; never shown
extern uint16_t* BackgroundCopy;  // ScreenWidth × ScreenHeight values, row by row
extern int32_t ClaimedPixels;
extern int32_t LevelIndex;     // 0 for the first level
extern int32_t FrameCount;     // game frames since the level started
extern DirtyList* DirtyRects;  // exists while a game runs

// The background value stored for a picture's pixel: codes move to a neighbouring value.
uint16_t BackgroundValue(uint16_t pictureValue);
bool IsClaimedValue(uint16_t value);
// What claimed ground shows where the level's picture is missing or unusable: a slate blue that
// is none of the codes and clearly differs from open (black) ground.
uint16_t FallbackBackground();

// "FELD1.JPG" to "FELD14.JPG": the fourteen pictures come round again from level index 14 on.
void FormatLevelPictureName(char* name, size_t size, int32_t levelIndex);
void SetUpLevel();
void ReleaseLevel();
int32_t ClaimedPercent();
void ShowPlayfield();
// One point's state, written to the playfield and to its undo copy alike.
void SetStatePixel(int32_t x, int32_t y, uint16_t value);
void RestoreRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ClearDirty(DirtyList* list);
void MarkDirty(DirtyList* list, const RECT& rect);
void FlushDirty(DirtyList* list);
