#include "game/monsters.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "display/random.h"
#include "game/player.h"
#include "game/playfield.h"
#include "image/image_loader.h"

uint8_t FastGraphics = 0;
Bouncer Bouncers[MaxMonsters];
int32_t BouncerCount = 0;
Snake Snakes[MaxMonsters];
int32_t SnakeCount = 0;
Drifter Drifters[MaxMonsters];
int32_t DrifterCount = 0;
uint16_t SpriteTile[SpriteTiles][SpriteSize * SpriteSize] = {};

namespace {

// A turn of fate for a snake: one step in this many it turns although it could go on.
constexpr int32_t SnakeWhim = 50;

bool IsOpen(int32_t x, int32_t y) { return ReadPixel(PlayfieldSurface, x, y) == OpenCode; }

// A bouncer's or drifter's move from row py towards the pixel (nx, ny). Its own pixel has been
// cleared already. True when it may move; otherwise it ran into the trail or turned.
bool BounceStep(int32_t py, int32_t nx, int32_t ny, int32_t& dx, int32_t& dy) {
    const uint16_t value = ReadPixel(PlayfieldSurface, nx, ny);
    if (value == OpenCode) return true;
    if (value == TrailCode) {
        LoseLife();
        return false;
    }
    // Only one component turns: across if the way across is blocked, else down.
    if (!IsOpen(nx, py))
        dx = -dx;
    else
        dy = -dy;
    return false;
}

void StepBouncer(Bouncer& b) {
    SetStatePixel(b.x, b.y, OpenCode);
    if (BounceStep(b.y, b.x + b.dx, b.y + b.dy, b.dx, b.dy)) {
        b.x += b.dx;
        b.y += b.dy;
    }
    SetStatePixel(b.x, b.y, BouncerCode);
}

void StepDrifter(Drifter& d) {
    SetStatePixel(d.x / 8, d.y / 8, OpenCode);
    int32_t dx = d.dx, dy = d.dy;
    if (BounceStep(d.y / 8, (d.x + d.dx) / 8, (d.y + d.dy) / 8, dx, dy)) {
        d.x += d.dx;
        d.y += d.dy;
    }
    d.dx = dx;
    d.dy = dy;
    SetStatePixel(d.x / 8, d.y / 8, BouncerCode);
}

// A position the snake has left goes back to open ground, and is shown so at once. Only a pixel
// that still shows snake is wiped.
void WipeSnakePixel(int32_t x, int32_t y) {
    if (ReadPixel(PlayfieldSurface, x, y) != SnakeCode) return;
    SetStatePixel(x, y, OpenCode);
    RestoreRect(x, y, x + 1, y + 1);
}

int32_t Draw(int32_t modulus) { return NextRandom() % modulus; }

void StepSnake(Snake& s) {
    // Trapped on all four sides: the body goes and only the head is left, where it was.
    // The screen gets the body's bounding box back in one rectangle: one per wiped pixel would
    // fill the changed-rectangle list with a single long snake.
    if (!IsOpen(s.x - 1, s.y) && !IsOpen(s.x + 1, s.y) && !IsOpen(s.x, s.y - 1) &&
        !IsOpen(s.x, s.y + 1)) {
        RECT box{s.x, s.y, s.x + 1, s.y + 1};
        for (int32_t i = 0; i < s.BodyLength; ++i) {
            const int32_t x = s.BodyX[i], y = s.BodyY[i];
            if (ReadPixel(PlayfieldSurface, x, y) == SnakeCode) SetStatePixel(x, y, OpenCode);
            box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
        }
        s.BodyLength = 0;
        SetStatePixel(s.x, s.y, OpenCode);
        RestoreRect(box.left, box.top, box.right, box.bottom);
    }
    if (s.MaxBodyLength > 0 && s.BodyLength >= s.MaxBodyLength) {
        s.BodyLength -= 1;
        WipeSnakePixel(s.BodyX[s.BodyLength], s.BodyY[s.BodyLength]);
    }
    const int32_t r = NextRandom();
    // Without a direction the snake finds its own head in front of it and turns, also where the
    // head's pixel is not painted yet (its first step, or the first after a reset): taken for
    // open ground, that place would enter the body twice and be wiped twice, the second time
    // perhaps under another snake's head.
    const bool still = s.dx == 0 && s.dy == 0;
    const uint16_t value = still ? SnakeCode : ReadPixel(PlayfieldSurface, s.x + s.dx, s.y + s.dy);
    if (value == OpenCode && r % SnakeWhim != 0) {
        // The place the head leaves is body. Only the place a snake starts from was never
        // painted: left open, another snake could take it and lose its head when this snake's
        // tail is wiped there.
        if (ReadPixel(PlayfieldSurface, s.x, s.y) == OpenCode) SetStatePixel(s.x, s.y, SnakeCode);
        if (s.MaxBodyLength > 0 && s.BodyLength < MaxSnakeBody) {
            const size_t kept = static_cast<size_t>(std::min(s.BodyLength, MaxSnakeBody - 1));
            std::memmove(s.BodyX + 1, s.BodyX, kept * sizeof s.BodyX[0]);
            std::memmove(s.BodyY + 1, s.BodyY, kept * sizeof s.BodyY[0]);
            s.BodyX[0] = s.x;
            s.BodyY[0] = s.y;
            s.BodyLength += 1;
        }
        s.x += s.dx;
        s.y += s.dy;
    } else if (value == TrailCode && r % SnakeWhim != 0) {
        LoseLife();
    } else if (s.dy != 0) {
        // A new direction may be no direction: the snake then meets its own head and turns again.
        s.dx = Draw(3) - 1;
        s.dy = 0;
    } else {
        s.dx = 0;
        s.dy = Draw(3) - 1;
    }
    SetStatePixel(s.x, s.y, SnakeCode);
}

// Sizes pulse 1, 6, 11, ... 96 over twenty frames; the index staggers the monsters.
int32_t PulseSize(int32_t frame, int32_t index) { return ((frame + index) % 20) * 5 + 1; }

void DrawMonster(int32_t tile, int32_t x, int32_t y, int32_t index) {
    int32_t size = PulseSize(FrameCount, index);
    if (FastGraphics != 0) size = std::max(size / 4, 1);
    FillSurfaceRect(BackBuffer, x, y, x + 1, y + 1, 0x0000);
    DrawSprite(tile, x, y, size);
}

void EraseMonster(int32_t x, int32_t y, int32_t index) {
    // Last frame's half size, always at full size: a switch of F2 between frames leaves nothing.
    const int32_t h = PulseSize(FrameCount - 1, index) / 2;
    RestoreRect(x - h - 5, y - h - 5, x + h + 5, y + h + 5);
}

// Channel-wise saturating sums of two pixels.
inline uint16_t Add565(uint32_t s, uint32_t d) {
    const uint32_t red = std::min((s & 0xF800) + (d & 0xF800), 0xF800u);
    const uint32_t green = std::min((s & 0x07E0) + (d & 0x07E0), 0x07E0u);
    const uint32_t blue = std::min((s & 0x001F) + (d & 0x001F), 0x001Fu);
    return static_cast<uint16_t>(red + green + blue);
}

inline uint16_t Add555(uint32_t s, uint32_t d) {
    const uint32_t red = std::min((s & 0x7C00) + (d & 0x7C00), 0x7C00u);
    const uint32_t green = std::min((s & 0x03E0) + (d & 0x03E0), 0x03E0u);
    const uint32_t blue = std::min((s & 0x001F) + (d & 0x001F), 0x001Fu);
    return static_cast<uint16_t>(red + green + blue);
}

template <uint16_t (*Add)(uint32_t, uint32_t)>
void BlendSprite(const uint16_t* tile, uint8_t* bits, LONG pitch, int32_t left, int32_t top,
                 int32_t size, int32_t step) {
    // Only the part inside the screen is drawn; the tile positions are those of the whole sprite.
    const int32_t firstColumn = std::max(0, -left);
    const int32_t endColumn = std::min(size, ScreenWidth - left);
    const int32_t firstRow = std::max(0, -top);
    const int32_t endRow = std::min(size, ScreenHeight - top);
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    int32_t columns[SpriteSize];
    for (int32_t k = firstColumn; k < endColumn; ++k) columns[k] = k * step / 256;
    const int32_t* const column = columns + firstColumn;
    const int32_t width = endColumn - firstColumn;
    for (int32_t j = firstRow; j < endRow; ++j) {
        const uint16_t* source = tile + (j * step / 256) * SpriteSize;
        // From the first column inside the screen: a pointer to the sprite's own left edge would
        // lie before the buffer for a sprite hanging off the top-left corner.
        uint16_t* const dest =
            reinterpret_cast<uint16_t*>(bits + static_cast<intptr_t>(top + j) * pitch) +
            (left + firstColumn);
        for (int32_t k = 0; k < width; ++k) {
            const uint16_t s = source[column[k]];
            if (s != 0) dest[k] = Add(s, dest[k]);
        }
    }
}

}  // namespace

void LoadSprites() {
    Surface* picture = nullptr;
    LoadImageFile("SPIEL.PIX", &picture, nullptr);
    if (picture == nullptr) return;  // the tiles keep what they held
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (picture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) == DD_OK) {
        const uint8_t* bits = static_cast<const uint8_t*>(desc.lpSurface);
        const int32_t width = static_cast<int32_t>(desc.dwWidth);
        const int32_t height = static_cast<int32_t>(desc.dwHeight);
        // Tiles stand side by side; what a smaller picture lacks stays transparent.
        for (int32_t t = 0; t < SpriteTiles; ++t)
            for (int32_t y = 0; y < SpriteSize; ++y)
                for (int32_t x = 0; x < SpriteSize; ++x) {
                    const int32_t sx = SpriteSize * t + x;
                    SpriteTile[t][y * SpriteSize + x] =
                        sx < width && y < height
                            ? reinterpret_cast<const uint16_t*>(bits + y * desc.lPitch)[sx]
                            : 0;
                }
        picture->Unlock(nullptr);
    }
    picture->Release();
}

void CreateMonsters(int32_t n) {
    // Random draws in a fixed order, so that a seed always gives the same level.
    const int32_t width = ScreenWidth;
    const int32_t height = ScreenHeight;
    BouncerCount = std::min(n - n / 3, MaxMonsters);
    for (int32_t i = 0; i < BouncerCount; ++i) {
        Bouncer& b = Bouncers[i];
        b.x = Draw(width - 4) + 2;
        b.y = Draw(height - 4) + 2;
        do b.dx = Draw(3) - 1;
        while (b.dx == 0);
        do b.dy = Draw(3) - 1;
        while (b.dy == 0);
    }
    SnakeCount = std::min(n / 2, MaxMonsters);
    for (int32_t i = 0; i < SnakeCount; ++i) {
        Snake& s = Snakes[i];
        s.MaxBodyLength = (10 * n) % MaxSnakeBody;
        s.x = Draw(width - 4) + 2;
        s.y = Draw(height - 4) + 2;
        s.dx = Draw(3) - 1;
        s.dy = s.dx == 0 ? Draw(3) - 1 : 0;
        s.BodyLength = 0;
    }
    DrifterCount = std::min(n / 3, MaxMonsters);
    for (int32_t i = 0; i < DrifterCount; ++i) {
        Drifter& d = Drifters[i];
        d.x = Draw(width - 4) * 8 + 16;
        d.y = Draw(height - 4) * 8 + 16;
        do {
            d.dx = Draw(17) - 8;
            d.dy = Draw(17) - 8;
        } while (d.dx == 0 || d.dy == 0);
    }
}

void MoveMonsters() {
    for (int32_t i = 0; i < BouncerCount; ++i) StepBouncer(Bouncers[i]);
    for (int32_t i = 0; i < SnakeCount; ++i) StepSnake(Snakes[i]);
    for (int32_t i = 0; i < DrifterCount; ++i) StepDrifter(Drifters[i]);
}

void EraseMonsters() {
    for (int32_t i = 0; i < BouncerCount; ++i) EraseMonster(Bouncers[i].x, Bouncers[i].y, i);
    for (int32_t i = 0; i < SnakeCount; ++i) EraseMonster(Snakes[i].x, Snakes[i].y, i);
    for (int32_t i = 0; i < DrifterCount; ++i)
        EraseMonster(Drifters[i].x / 8, Drifters[i].y / 8, i);
}

void DrawMonsters() {
    for (int32_t i = 0; i < BouncerCount; ++i)
        DrawMonster(BouncerTile, Bouncers[i].x, Bouncers[i].y, i);
    for (int32_t i = 0; i < SnakeCount; ++i) DrawMonster(SnakeTile, Snakes[i].x, Snakes[i].y, i);
    for (int32_t i = 0; i < DrifterCount; ++i)
        DrawMonster(DrifterTile, Drifters[i].x / 8, Drifters[i].y / 8, i);
}

void DrawSprite(int32_t tile, int32_t cx, int32_t cy, int32_t size) {
    if (tile < 0 || tile >= SpriteTiles || size < 1 || size > SpriteSize) return;
    uint8_t* bits = nullptr;
    LONG pitch = 0;
    if (LockSurface(BackBuffer, &bits, &pitch) != DD_OK) return;  // skipped for this frame
    const int32_t half = size / 2;
    const int32_t step = 25600 / size;  // through the tile in 1/256 pixel
    if (GreenBits == 6)
        BlendSprite<Add565>(SpriteTile[tile], bits, pitch, cx - half, cy - half, size, step);
    else
        BlendSprite<Add555>(SpriteTile[tile], bits, pitch, cx - half, cy - half, size, step);
    UnlockSurface(BackBuffer);
    MarkDirty(DirtyRects, RECT{cx - half, cy - half, cx + half + 1, cy + half + 1});
}
