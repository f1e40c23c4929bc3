// A bitmap font: glyph cells in rows of a picture, characters 32 to 127 one after another, drawn
// with black transparent.
#pragma once

#include <cstdint>

#include "display/surface.h"

class BitmapFont {
public:
    BitmapFont(const char* fileName, int32_t gridTop, int32_t firstCharacter, int32_t cellWidth,
               int32_t cellHeight);
    virtual ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // One cell per byte of the text from (x, y) on; bytes outside 32..127 leave their cell empty.
    void DrawString(Surface* destination, int32_t x, int32_t y, const char* text);

    int32_t GridTop;         // image row where the first row of glyphs begins
    int32_t FirstCharacter;  // code of the first glyph less 32
    uint32_t Columns;        // glyphs per row; 0 when there is no usable image
    Surface* Image;          // null when the file could not be loaded
    int32_t CellWidth, CellHeight;
    int32_t Advance, LineHeight;  // the glyphs' size on the destination
};
