#include "image/picture.h"

#include <algorithm>

#include "image/image_loader.h"

namespace {

// The size of DirectDraw's own surface description, which every surface request carries.
constexpr DWORD SurfaceDescSize = 108;

int32_t Span(int32_t low, int32_t high) {
    // Wide, so that no pair of ends can overflow; the cut keeps the low 32 bits.
    return static_cast<int32_t>(int64_t{high} - low);
}

}  // namespace

Picture::Picture(const char* fileName, int32_t left, int32_t top, int32_t right, int32_t bottom)
    : surface(nullptr), width(Span(left, right)), height(Span(top, bottom)) {
    Surface* loaded = nullptr;
    LoadImageFile(fileName, &loaded, nullptr);
    // Pictures larger than the screen's width either way stay in system memory; the rest may go
    // to display memory, where copies are fast. The height is measured against the width too.
    const DWORD caps = width > ScreenWidth || height > ScreenWidth
                           ? DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY
                           : DDSCAPS_OFFSCREENPLAIN;
    // A missing or unreadable file leaves the picture without a surface: showing nothing is
    // better than a black rectangle over the screen.
    if (loaded == nullptr) return;
    Build(loaded, left, top, caps);
    loaded->Release();
}

Picture::Picture(Surface* source, int32_t left, int32_t top, int32_t right, int32_t bottom)
    : surface(nullptr), width(Span(left, right)), height(Span(top, bottom)) {
    if (source != nullptr) Build(source, left, top, DDSCAPS_OFFSCREENPLAIN);
}

Picture::~Picture() {
    if (surface != nullptr) surface->Release();
    surface = nullptr;
}

void Picture::Build(Surface* source, int32_t left, int32_t top, DWORD caps) {
    surface = nullptr;
    if (DisplayObject == nullptr || width <= 0 || height <= 0) return;
    DDSURFACEDESC desc{};
    desc.dwSize = SurfaceDescSize;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = caps;
    if (DisplayObject->CreateSurface(&desc, &surface, nullptr) != DD_OK) {
        surface = nullptr;  // a picture that cannot be made draws nothing
        return;
    }

    // Only what lies inside the source is copied; a rectangle reaching past its edges keeps the
    // rest empty (0, transparent) rather than reading outside the source.
    DDSURFACEDESC sourceDesc{};
    sourceDesc.dwSize = SurfaceDescSize;
    if (source->GetSurfaceDesc(&sourceDesc) == DD_OK) {
        const int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
        const int64_t r = std::min<int64_t>(int64_t{left} + width, sourceDesc.dwWidth);
        const int64_t b = std::min<int64_t>(int64_t{top} + height, sourceDesc.dwHeight);
        if (l != left || t != top || r != int64_t{left} + width || b != int64_t{top} + height) {
            DDBLTFX fx{};
            fx.dwSize = sizeof fx;
            fx.dwFillColor = 0;
            surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        }
        if (l < r && t < b) {
            RECT rect{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r),
                      static_cast<LONG>(b)};
            surface->BltFast(static_cast<DWORD>(l - left), static_cast<DWORD>(t - top), source,
                             &rect, DDBLTFAST_WAIT);
        }
    }
    SetSourceKey(surface, 0);
}

void Picture::DrawKeyed(Surface* destination, int32_t x, int32_t y) {
    Draw(destination, x, y, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
}

void Picture::DrawOpaque(Surface* destination, int32_t x, int32_t y) {
    Draw(destination, x, y, DDBLTFAST_WAIT);
}

void Picture::Draw(Surface* destination, int32_t x, int32_t y, DWORD flags) {
    if (surface == nullptr || destination == nullptr) return;
    // The part of the picture that lies on the screen; the destination is screen-sized.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, ScreenWidth);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, ScreenHeight);
    if (left >= right || top >= bottom) return;
    RECT source{static_cast<LONG>(left - x), static_cast<LONG>(top - y),
                static_cast<LONG>(right - x), static_cast<LONG>(bottom - y)};
    for (int attempt = 0; attempt < MaxSurfaceRetries; ++attempt) {
        const HRESULT result = destination->BltFast(
            static_cast<DWORD>(left), static_cast<DWORD>(top), surface, &source, flags);
        if (result == DDERR_SURFACELOST) {
            destination->Restore();
            surface->Restore();
        } else if (result != DDERR_WASSTILLDRAWING) {
            return;
        }
    }
}
