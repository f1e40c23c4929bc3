#include "screens/bitmap_font.h"

#include "image/image_loader.h"

BitmapFont::BitmapFont(const char* fileName, int32_t gridTop, int32_t firstCharacter,
                       int32_t cellWidth, int32_t cellHeight)
    : GridTop(gridTop),
      FirstCharacter(firstCharacter - 32),
      Columns(0),
      Image(nullptr),
      CellWidth(cellWidth),
      CellHeight(cellHeight),
      Advance(cellWidth),
      LineHeight(cellHeight) {
    LoadImageFile(fileName, &Image, nullptr);
    if (Image == nullptr) return;  // no font: strings draw nothing
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (Image->GetSurfaceDesc(&desc) == DD_OK && cellWidth > 0)
        Columns = desc.dwWidth / static_cast<uint32_t>(cellWidth);
    // Black is transparent, so the glyph's background never covers what lies under the text.
    SetSourceKey(Image, 0);
}

BitmapFont::~BitmapFont() {
    if (Image != nullptr) Image->Release();
    Image = nullptr;
}

void BitmapFont::DrawString(Surface* destination, int32_t x, int32_t y, const char* text) {
    if (Image == nullptr || destination == nullptr || text == nullptr || Columns == 0) return;
    for (int64_t i = 0; text[i] != '\0'; ++i) {
        const unsigned code = static_cast<unsigned char>(text[i]);
        if (code < 32 || code > 127) continue;  // an empty cell, but the position counts
        const uint32_t glyph = code - 32;
        const int64_t sourceLeft = int64_t{glyph % Columns} * CellWidth;
        const int64_t sourceTop = int64_t{glyph / Columns} * CellHeight + GridTop;
        const int64_t destLeft = int64_t{x} + i * Advance;
        // Positions beyond what a rectangle can hold are off every surface anyway.
        if (destLeft + Advance > INT32_MAX || sourceTop + CellHeight > INT32_MAX ||
            sourceLeft + CellWidth > INT32_MAX || int64_t{y} + LineHeight > INT32_MAX)
            return;
        RECT source{static_cast<LONG>(sourceLeft), static_cast<LONG>(sourceTop),
                    static_cast<LONG>(sourceLeft + CellWidth),
                    static_cast<LONG>(sourceTop + CellHeight)};
        RECT dest{static_cast<LONG>(destLeft), y, static_cast<LONG>(destLeft + Advance),
                  static_cast<LONG>(int64_t{y} + LineHeight)};
        // A glyph that does not fit its destination is refused whole and left out.
        destination->Blt(&dest, Image, &source, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    }
}
