#include "game/playfield.h"

#include <cstdio>

#include "display/display.h"
#include "image/image_loader.h"

Surface* PlayfieldSurface = nullptr;
Surface* BackupSurface = nullptr;
uint16_t* BackgroundCopy = nullptr;
int32_t ClaimedPixels = 0;
int32_t LevelIndex = 0;
int32_t FrameCount = 0;
DirtyList* DirtyRects = nullptr;

namespace {

constexpr int32_t LevelPictures = 14;
// Every level picture is drawn for the 640 × 480 screen.
constexpr int32_t PictureWidth = 640;
constexpr int32_t PictureHeight = 480;

void ReleaseSurface(Surface*& surface) {
    if (surface != nullptr) surface->Release();
    surface = nullptr;
}

// Copies the picture into BackgroundCopy, scaled to the screen; false when the picture is too
// small or cannot be locked, and nothing has been written.
bool CopyPicture(Surface* picture) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (picture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return false;
    if (desc.dwWidth < static_cast<DWORD>(PictureWidth) ||
        desc.dwHeight < static_cast<DWORD>(PictureHeight)) {
        picture->Unlock(nullptr);
        return false;
    }
    const uint8_t* bits = static_cast<const uint8_t*>(desc.lpSurface);
    const int32_t width = ScreenWidth;
    const int32_t height = ScreenHeight;
    uint16_t* out = BackgroundCopy;
    double row = 0.0;
    for (int32_t y = 0; y < height && row < PictureHeight;
         ++y, row += double{PictureHeight} / height) {
        const uint16_t* source = reinterpret_cast<const uint16_t*>(
            bits + static_cast<intptr_t>(static_cast<int32_t>(row)) * desc.lPitch);
        double column = 0.0;
        for (int32_t x = 0; x < width && column < PictureWidth;
             ++x, column += double{PictureWidth} / width)
            out[x] = BackgroundValue(source[static_cast<int32_t>(column)]);
        out += width;
    }
    picture->Unlock(nullptr);
    return true;
}

void FillBackground(uint16_t value) {
    const int32_t count = ScreenWidth * ScreenHeight;
    for (int32_t i = 0; i < count; ++i) BackgroundCopy[i] = value;
}

void MakeStateSurface(Surface*& surface) {
    NewSurface(ScreenWidth, ScreenHeight, DDSCAPS_SYSTEMMEMORY, &surface);
    if (surface == nullptr) return;
    FillSurfaceRect(surface, 0, 0, ScreenWidth, ScreenHeight, LineCode);
    // The border is two pixels wide so that no fill and no monster ever reads outside the field.
    FillSurfaceRect(surface, 2, 2, ScreenWidth - 2, ScreenHeight - 2, OpenCode);
}

}  // namespace

uint16_t BackgroundValue(uint16_t pictureValue) {
    switch (pictureValue) {
    case OpenCode: return 0x0001;
    case LineCode: return 0x001E;
    case SnakeCode: return 0x03DF;
    case BouncerCode: return 0x7EFF;
    case TrailCode: return 0xFFFE;
    default: return pictureValue;
    }
}

bool IsClaimedValue(uint16_t value) {
    return value != OpenCode && value != TrailCode && value != SnakeCode && value != BouncerCode;
}

void FormatLevelPictureName(char* name, size_t size, int32_t levelIndex) {
    std::snprintf(name, size, "FELD%d.JPG", static_cast<int>(levelIndex % LevelPictures + 1));
}

uint16_t FallbackBackground() { return MakeColour16(72, 76, 152); }

void SetUpLevel() {
    ReleaseLevel();

    char name[32];
    FormatLevelPictureName(name, sizeof name, LevelIndex);
    Surface* picture = nullptr;
    LoadImageFile(name, &picture, nullptr);

    const int32_t count = ScreenWidth * ScreenHeight;
    BackgroundCopy = new uint16_t[static_cast<size_t>(count)];
    // Without a whole picture claimed ground still differs from open ground.
    if (picture == nullptr || !CopyPicture(picture)) FillBackground(FallbackBackground());
    ReleaseSurface(picture);

    MakeStateSurface(PlayfieldSurface);
    MakeStateSurface(BackupSurface);
    ClaimedPixels = 4 * ScreenWidth + 4 * ScreenHeight - 16;  // the border
}

void ReleaseLevel() {
    ReleaseSurface(PlayfieldSurface);
    ReleaseSurface(BackupSurface);
    delete[] BackgroundCopy;
    BackgroundCopy = nullptr;
}

int32_t ClaimedPercent() { return ClaimedPixels * 100 / (ScreenWidth * ScreenHeight); }

void ShowPlayfield() { BlitScreen(BackBuffer, PlayfieldSurface); }

void SetStatePixel(int32_t x, int32_t y, uint16_t value) {
    FillSurfaceRect(PlayfieldSurface, x, y, x + 1, y + 1, value);
    FillSurfaceRect(BackupSurface, x, y, x + 1, y + 1, value);
}

void RestoreRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const RECT rect{left, top, right, bottom};
    BlitRect(BackBuffer, left, top, rect, PlayfieldSurface);
    MarkDirty(DirtyRects, rect);
}

void ClearDirty(DirtyList* list) {
    if (list != nullptr) list->Count = 0;
}

void MarkDirty(DirtyList* list, const RECT& rect) {
    if (list == nullptr) return;
    // A list that became the whole screen already covers whatever comes.
    if (list->Count == 1 && list->Rects[0].left == 0 && list->Rects[0].top == 0 &&
        list->Rects[0].right == ScreenWidth && list->Rects[0].bottom == ScreenHeight)
        return;
    // A full list stands for more than it can hold: it becomes the whole screen, so that the
    // next flush copies everything instead of leaving stale pictures where rectangles were lost.
    if (list->Count >= MaxDirtyRects) {
        list->Rects[0] = RECT{0, 0, ScreenWidth, ScreenHeight};
        list->Count = 1;
        return;
    }
    list->Rects[list->Count++] = rect;
}

void FlushDirty(DirtyList* list) {
    if (list == nullptr) return;
    for (int32_t i = list->Count - 1; i >= 0; --i) {
        const RECT& rect = list->Rects[i];
        BlitRect(FrontBuffer, rect.left, rect.top, rect, BackBuffer);
    }
    list->Count = 0;
}
