#include "game/capture.h"

#include "game/playfield.h"
#include "game/score.h"

int64_t DroppedSeeds = 0;

namespace {

struct Seed {
    int32_t x;
    int32_t y;
};

// Lives on the stack of the fill that uses it: nothing is allocated while a fill runs.
struct SeedStack {
    Seed seeds[SeedStackLimit + 1];
    int32_t count = 0;

    bool Empty() const { return count == 0; }
    void Push(int32_t x, int32_t y) {
        if (count <= SeedStackLimit)
            seeds[count++] = Seed{x, y};
        else
            ++DroppedSeeds;
    }
    Seed Pop() { return seeds[--count]; }
};

// One side's flag: a seed is pushed where a stretch of target pixels begins beside the run.
inline void NoteNeighbour(bool matches, bool& flag, SeedStack& stack, int32_t x, int32_t y) {
    const bool was = flag;
    flag = matches;
    if (flag && !was) stack.Push(x, y);
}

inline bool IsMonster(uint16_t value) { return value == BouncerCode || value == SnakeCode; }

void FillAround(Surface* surface, int32_t x, int32_t y, uint16_t target, uint16_t replacement) {
    ScanFill(surface, x - 1, y, target, replacement);
    ScanFill(surface, x + 1, y, target, replacement);
    ScanFill(surface, x, y - 1, target, replacement);
    ScanFill(surface, x, y + 1, target, replacement);
}

void ChangeTrail(int32_t x, int32_t y, uint16_t replacement) {
    FillAround(PlayfieldSurface, x, y, TrailCode, replacement);
    FillAround(BackupSurface, x, y, TrailCode, replacement);
}

HRESULT LockForFill(Surface* surface, uint8_t** bits, LONG* pitch) {
    HRESULT result = DDERR_GENERIC;
    for (int attempt = 0; attempt < MaxSurfaceRetries; ++attempt) {
        result = LockSurface(surface, bits, pitch);
        if (result == DD_OK) break;
        if (result == DDERR_SURFACELOST) surface->Restore();
    }
    return result;
}

}  // namespace

void ScanFill(Surface* surface, int32_t x, int32_t y, uint16_t target, uint16_t replacement) {
    if (target == replacement) return;
    SeedStack stack;
    int32_t count = 0;
    // Outside the surface ReadPixel gives open ground, which is never a trail; the fill stays in.
    auto matches = [&](int32_t px, int32_t py) { return ReadPixel(surface, px, py) == target; };
    for (;;) {
        while (matches(x, y)) x -= 1;
        x += 1;
        bool above = false;
        bool below = false;
        while (matches(x, y)) {
            NoteNeighbour(matches(x, y - 1), above, stack, x, y - 1);
            NoteNeighbour(matches(x, y + 1), below, stack, x, y + 1);
            FillSurfaceRect(surface, x, y, x + 1, y + 1, replacement);
            count += 1;
            x += 1;
        }
        if (stack.Empty()) break;
        const Seed seed = stack.Pop();
        x = seed.x;
        y = seed.y;
    }
    if (surface == PlayfieldSurface && replacement == LineCode) ClaimedPixels += count;
}

void CloseTrail(int32_t x, int32_t y) { ChangeTrail(x, y, LineCode); }

void ClearTrail(int32_t x, int32_t y) { ChangeTrail(x, y, OpenCode); }

bool CaptureFill(Surface* surface, int32_t x, int32_t y) {
    const int32_t width = ScreenWidth;
    const int32_t height = ScreenHeight;
    if (x < 0 || y < 0 || x >= width || y >= height) return true;
    uint8_t* bits = nullptr;
    LONG pitch = 0;
    if (LockForFill(surface, &bits, &pitch) != DD_OK) return true;  // nothing was filled
    const intptr_t stride = pitch / 2;
    uint16_t* const pixels = reinterpret_cast<uint16_t*>(bits);
    auto rowAt = [&](int32_t row) { return pixels + row * stride; };
    if (rowAt(y)[x] != OpenCode) {
        UnlockSurface(surface);
        return true;
    }

    SeedStack stack;
    int32_t count = 0;
    bool abandoned = false;
    for (;;) {
        uint16_t* const row = rowAt(y);
        // The border keeps every run inside the field; the bounds only guard a damaged field.
        while (x > 0 && row[x] == OpenCode) x -= 1;
        if (IsMonster(row[x])) {
            abandoned = true;
            break;
        }
        x += 1;
        const uint16_t* const up = y > 0 ? rowAt(y - 1) : nullptr;
        const uint16_t* const down = y + 1 < height ? rowAt(y + 1) : nullptr;
        const uint16_t* const background = BackgroundCopy + static_cast<intptr_t>(y) * width;
        bool above = false;
        bool below = false;
        while (x < width && row[x] == OpenCode) {
            NoteNeighbour(up != nullptr && up[x] == OpenCode, above, stack, x, y - 1);
            NoteNeighbour(down != nullptr && down[x] == OpenCode, below, stack, x, y + 1);
            const uint16_t value = background[x];
            row[x] = value == OpenCode ? 0x0001 : value;
            count += 1;
            x += 1;
        }
        if (x < width && IsMonster(row[x])) {
            abandoned = true;
            break;
        }
        if (stack.Empty()) break;
        const Seed seed = stack.Pop();
        x = seed.x;
        y = seed.y;
    }
    UnlockSurface(surface);
    // An abandoned fill leaves what it filled; the caller undoes it from the copy.
    if (abandoned) return false;
    if (surface == PlayfieldSurface) {
        ClaimedPixels += count;
        // The region's share of the field in thousandths, times the level number.
        AddScore((LevelIndex + 1) * (count * 1000 / (width * height)));
    }
    return true;
}

void CaptureRegions(int32_t px, int32_t py, int32_t sx, int32_t sy) {
    // Both sides of the trail's last pixel, then both sides of its first.
    const Seed seeds[8] = {{px - 1, py - 1}, {px + 1, py - 1}, {px + 1, py + 1}, {px - 1, py + 1},
                           {sx - 1, sy},     {sx + 1, sy},     {sx, sy - 1},     {sx, sy + 1}};
    for (const Seed& seed : seeds) {
        if (CaptureFill(PlayfieldSurface, seed.x, seed.y))
            CaptureFill(BackupSurface, seed.x, seed.y);
        else
            BlitScreen(PlayfieldSurface, BackupSurface);
    }
}
