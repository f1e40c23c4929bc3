// Picture objects: one image, or a rectangle cut out of one, in a surface of its own, drawn onto
// a screen-sized surface clipped to the screen, opaque or with pixel value 0 transparent.
#pragma once

#include <cstdint>

#include "display/surface.h"

class Picture {
public:
    // The rectangle (left, top, right, bottom) of the picture file, loaded by LoadImageFile.
    Picture(const char* fileName, int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The rectangle of a surface that the caller keeps and releases itself.
    Picture(Surface* source, int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The picture's top-left corner lands at (x, y), which may lie off the screen.
    void DrawKeyed(Surface* destination, int32_t x, int32_t y);
    void DrawOpaque(Surface* destination, int32_t x, int32_t y);

    Surface* surface;  // null when there was nothing to make the picture of: it then draws nothing
    int32_t width;
    int32_t height;

private:
    void Build(Surface* source, int32_t left, int32_t top, DWORD caps);
    void Draw(Surface* destination, int32_t x, int32_t y, DWORD flags);
};
