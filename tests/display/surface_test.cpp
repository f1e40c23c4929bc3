// Fills, copies, colour keys, pixel reads and colour conversion on plain surfaces, in both pixel
// layouts, including the restore-and-retry paths of lost surfaces.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "display/surface.h"
#include "platform/headless/headless.h"

namespace {

// Each test gets a reset headless platform, a display object created before any surface, and a 640
// x 480 screen in the 565 layout; fills and copies clip against ScreenWidth and ScreenHeight,
// which is why they are set here.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        ASSERT_EQ(DirectDrawCreate(nullptr, &DisplayObject, nullptr), DD_OK);
        ScreenWidth = 640;
        ScreenHeight = 480;
        GreenBits = 6;
    }
    void TearDown() override {
        // Every surface handed out by Make is released before the display object it was made from.
        for (Surface* surface : made_) surface->Release();
        DisplayObject->Release();
        DisplayObject = nullptr;
    }
    // Defaults to the screen's size; surfaces live in system memory and are kept for TearDown to
    // release.
    Surface* Make(int width = 640, int height = 480) {
        Surface* surface = nullptr;
        EXPECT_EQ(
            NewSurface(width, height, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, &surface),
            DD_OK);
        made_.push_back(surface);
        return surface;
    }
    // Every pixel gets a value that tells where it is: x + 1000 * y (cut to 16 bits).
    static void Number(Surface* surface) {
        uint8_t* bits = nullptr;
        LONG pitch = 0;
        ASSERT_EQ(LockSurface(surface, &bits, &pitch), DD_OK);
        // Rows are addressed by the pitch the lock returns, not by width times two; for example
        // (3, 2) holds 2003 and (9, 9) holds 9009, values the lost-surface test reads back.
        for (int y = 0; y < surface->Height(); ++y)
            for (int x = 0; x < surface->Width(); ++x)
                reinterpret_cast<uint16_t*>(bits + y * pitch)[x] =
                    static_cast<uint16_t>(x + 1000 * y);
        UnlockSurface(surface);
    }
    // The rectangle of pixels that hold the value.
    static RECT Extent(Surface* surface, uint16_t value) {
        // Starts inverted, left at the width and right at -1, so a value that never appears leaves
        // right at -1.
        RECT r{surface->Width(), surface->Height(), -1, -1};
        for (int y = 0; y < surface->Height(); ++y)
            for (int x = 0; x < surface->Width(); ++x)
                if (ReadPixel(surface, x, y) == value) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
    static int Count(Surface* surface, uint16_t value) {
        int count = 0;
        for (int y = 0; y < surface->Height(); ++y)
            for (int x = 0; x < surface->Width(); ++x) count += ReadPixel(surface, x, y) == value;
        return count;
    }
    std::vector<Surface*> made_;
};

// request is passed to FillSurfaceRect as left, top, right, bottom; filled is the rectangle the
// fill must cover exactly.
struct FillCase {
    RECT request;
    RECT filled;  // right < 0: nothing is filled
};

void PrintTo(const FillCase& c, std::ostream* out) {
    *out << "(" << c.request.left << "," << c.request.top << "," << c.request.right << ","
         << c.request.bottom << ")";
}

class FillTest : public SurfaceTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, ClampsOneEndOfEachAxisAgainstTheScreen) {
    Surface* surface = Make();
    const FillCase& c = GetParam();
    FillSurfaceRect(surface, c.request.left, c.request.top, c.request.right, c.request.bottom, 7);
    const RECT r = Extent(surface, 7);
    if (c.filled.right < 0) {
        EXPECT_EQ(Count(surface, 7), 0);
        return;
    }
    EXPECT_EQ(r.left, c.filled.left);
    EXPECT_EQ(r.top, c.filled.top);
    EXPECT_EQ(r.right, c.filled.right);
    EXPECT_EQ(r.bottom, c.filled.bottom);
    // Matching the count to the extent's area proves the fill is solid and nothing of colour 7
    // lies outside it.
    EXPECT_EQ(Count(surface, 7), (r.right - r.left) * (r.bottom - r.top));
}

// Each axis may be clamped at one end only: (-5, 10, 20, 30) fills from x = 0 and (600, 0, 700,
// 10) stops at x = 640, but with both ends outside the whole fill is refused; a rectangle that is
// empty or reversed, even only after clamping, as (-20, 0, -10, 5) becomes (0, 0, -10, 5), fills
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, FillTest,
    ::testing::Values(FillCase{{0, 0, 640, 480}, {0, 0, 640, 480}},      // whole screen
                      FillCase{{-5, 10, 20, 30}, {0, 10, 20, 30}},       // left end clamped
                      FillCase{{600, 0, 700, 10}, {600, 0, 640, 10}},    // right end clamped
                      FillCase{{-5, 0, 700, 10}, {0, 0, -1, 0}},         // right end kept: refused
                      FillCase{{0, -5, 10, 500}, {0, 0, -1, 0}},         // bottom kept: refused
                      FillCase{{10, 470, 20, 490}, {10, 470, 20, 480}},  // bottom end clamped
                      FillCase{{5, 5, 5, 9}, {0, 0, -1, 0}},             // empty
                      FillCase{{30, 5, 20, 9}, {0, 0, -1, 0}},           // reversed
                      FillCase{{-20, 0, -10, 5}, {0, 0, -1, 0}},         // reversed after clamp
                      FillCase{{639, 479, 640, 480}, {639, 479, 640, 480}}));  // one pixel

// Inside the screen is not enough: a fill reaching past the surface's own 100-pixel width is
// refused whole rather than cut, and the fitting 10 x 10 fill then covers exactly 100 pixels.
TEST_F(SurfaceTest, FillOfASmallerSurfaceIsRefusedWhenItReachesOutside) {
    Surface* surface = Make(100, 50);
    FillSurfaceRect(surface, 90, 0, 110, 10, 3);  // inside the screen, outside the surface
    EXPECT_EQ(Count(surface, 3), 0);
    FillSurfaceRect(surface, 90, 0, 100, 10, 3);
    EXPECT_EQ(Count(surface, 3), 100);
}

struct CopyCase {
    // Where the source rectangle's top-left is asked to land, before any clipping.
    int x, y;
    RECT source;
    RECT copiedFrom;   // source pixels that arrive; right < 0: nothing arrives
    int destX, destY;  // where copiedFrom's top-left lands
};

void PrintTo(const CopyCase& c, std::ostream* out) {
    *out << "to (" << c.x << "," << c.y << ") of (" << c.source.left << "," << c.source.top << ","
         << c.source.right << "," << c.source.bottom << ")";
}

class CopyTest : public SurfaceTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyTest, ClipsAgainstTheScreen) {
    Surface* source = Make();
    Surface* dest = Make();
    Number(source);
    FillSurfaceRect(dest, 0, 0, 640, 480, 0xFFFF);
    const CopyCase& c = GetParam();
    BlitRect(dest, c.x, c.y, c.source, source);
    // The destination starts all 0xFFFF, so changed counts the pixels the copy wrote.
    const int changed = 640 * 480 - Count(dest, 0xFFFF);
    if (c.copiedFrom.right < 0) {
        EXPECT_EQ(changed, 0);
        return;
    }
    const int w = c.copiedFrom.right - c.copiedFrom.left;
    const int h = c.copiedFrom.bottom - c.copiedFrom.top;
    EXPECT_EQ(changed, w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(ReadPixel(dest, c.destX + x, c.destY + y),
                      ReadPixel(source, c.copiedFrom.left + x, c.copiedFrom.top + y));
}

// Clipping moves the source window with the destination: at x = -3 the three columns that fall off
// the left are dropped, so copying starts at source column 13 and lands at 0; at x = 635 only 5 of
// 10 columns fit; an origin at or past the screen's edge, or one whose whole width lies left of 0,
// copies nothing.
INSTANTIATE_TEST_SUITE_P(
    Positions, CopyTest,
    ::testing::Values(CopyCase{-3, 0, {10, 0, 20, 5}, {13, 0, 20, 5}, 0, 0},
                      CopyCase{635, 0, {0, 0, 10, 5}, {0, 0, 5, 5}, 635, 0},
                      CopyCase{0, -2, {0, 10, 4, 14}, {0, 12, 4, 14}, 0, 0},
                      CopyCase{3, 476, {0, 0, 4, 10}, {0, 0, 4, 4}, 3, 476},
                      CopyCase{100, 200, {5, 6, 25, 16}, {5, 6, 25, 16}, 100, 200},
                      CopyCase{640, 0, {0, 0, 10, 5}, {0, 0, -1, 0}, 0, 0},  // x = width
                      CopyCase{-10, 0, {0, 0, 10, 5}, {0, 0, -1, 0}, 0, 0},  // x + w = 0
                      CopyCase{0, 480, {0, 0, 10, 5}, {0, 0, -1, 0}, 0, 0},
                      CopyCase{0, -5, {0, 0, 10, 5}, {0, 0, -1, 0}, 0, 0},
                      CopyCase{-2000000000, 0, {0, 0, 10, 5}, {0, 0, -1, 0}, 0, 0}));

TEST_F(SurfaceTest, BlitScreenCopiesTheWholeScreen) {
    Surface* source = Make();
    Surface* dest = Make();
    Number(source);
    BlitScreen(dest, source);
    // Compares a spread sample, every fifth column of every seventh row, rather than all pixels.
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5) ASSERT_EQ(ReadPixel(dest, x, y), ReadPixel(source, x, y));
}

TEST_F(SurfaceTest, KeyedCopyLeavesTheDestinationWhereTheSourceHoldsTheKey) {
    Surface* source = Make(64, 8);
    Surface* dest = Make(64, 8);
    // Every third column holds 0, the key set next, and the others 100 + x, so the keyed copy must
    // leave 9 in just those columns.
    for (int x = 0; x < 64; ++x) FillSurfaceRect(source, x, 0, x + 1, 8, x % 3 == 0 ? 0 : 100 + x);
    FillSurfaceRect(dest, 0, 0, 64, 8, 9);
    SetSourceKey(source, 0);
    BlitRectKeyed(dest, 0, 0, RECT{0, 0, 64, 8}, source);
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(ReadPixel(dest, x, 5), x % 3 == 0 ? 9 : 100 + x) << "column " << x;

    // Without a key on the source, or in a plain copy, every pixel arrives.
    SetSourceKey(source, 0x1234);
    // 0x1234 occurs in no source column, so column 0's 0 now arrives.
    BlitRectKeyed(dest, 0, 0, RECT{0, 0, 64, 8}, source);
    EXPECT_EQ(ReadPixel(dest, 0, 0), 0);
}

TEST_F(SurfaceTest, PixelsLieAPitchApartOnOddWidths) {
    Surface* surface = Make(13, 4);
    uint8_t* bits = nullptr;
    LONG pitch = 0;
    ASSERT_EQ(LockSurface(surface, &bits, &pitch), DD_OK);
    // Thirteen pixels need at least 26 bytes a row; the pitch may be larger, so the write below
    // goes through it and ReadPixel must use it too, while the first pixel of the next row stays
    // 0.
    EXPECT_GE(pitch, 26);
    reinterpret_cast<uint16_t*>(bits + 2 * pitch)[12] = 0xBEEF;
    UnlockSurface(surface);
    EXPECT_EQ(ReadPixel(surface, 12, 2), 0xBEEF);
    EXPECT_EQ(ReadPixel(surface, 0, 3), 0);
}

TEST_F(SurfaceTest, NewSurfaceRefusesImpossibleSizes) {
    Surface* surface = nullptr;
    // Zero and negative widths and an oversized height are all refused, and the out pointer is
    // left null.
    EXPECT_NE(NewSurface(0, 10, DDSCAPS_SYSTEMMEMORY, &surface), DD_OK);
    EXPECT_EQ(surface, nullptr);
    EXPECT_NE(NewSurface(-5, 10, DDSCAPS_SYSTEMMEMORY, &surface), DD_OK);
    EXPECT_NE(NewSurface(10, 100000, DDSCAPS_SYSTEMMEMORY, &surface), DD_OK);
    EXPECT_EQ(surface, nullptr);
}

// A lost surface answers every operation with "lost" until it is restored; each operation restores
// what it is meant to and tries again.
TEST_F(SurfaceTest, LostSurfacesAreRestoredAndTheOperationRepeated) {
    Surface* source = Make();
    Surface* dest = Make();
    Number(source);

    // Marked lost but restorable: the read restores the source and its numbered content is still
    // there, 3 + 1000 * 2 = 2003.
    source->SetLost(true, false);
    EXPECT_EQ(ReadPixel(source, 3, 2), 2003);
    EXPECT_EQ(source->IsLost(), DD_OK);

    dest->SetLost(true, false);
    // The fill restores its lost destination before writing.
    FillSurfaceRect(dest, 0, 0, 10, 10, 5);
    EXPECT_EQ(ReadPixel(dest, 9, 9), 5);

    source->SetLost(true, false);
    // BlitScreen restores the lost source and copies, so (9, 9) carries the source's 9009.
    BlitScreen(dest, source);
    EXPECT_EQ(ReadPixel(dest, 9, 9), 9009);

    // The plain copy restores the destination as well ...
    FillSurfaceRect(dest, 0, 0, 640, 480, 0);
    dest->SetLost(true, false);
    BlitRect(dest, 0, 0, RECT{0, 0, 4, 4}, source);
    EXPECT_EQ(ReadPixel(dest, 3, 3), 3003);

    // ... the keyed copy only its source: a lost destination stays lost and gets nothing.
    FillSurfaceRect(dest, 0, 0, 640, 480, 0);
    // No source pixel in the 4 x 4 corner equals 0xFFFF, so a working keyed copy would deliver all
    // of them; the 0 left at (3, 3) shows nothing arrived.
    SetSourceKey(source, 0xFFFF);
    dest->SetLost(true, false);
    BlitRectKeyed(dest, 0, 0, RECT{0, 0, 4, 4}, source);
    EXPECT_EQ(dest->IsLost(), DDERR_SURFACELOST);
    dest->Restore();
    EXPECT_EQ(ReadPixel(dest, 3, 3), 0);
}

TEST_F(SurfaceTest, ASurfaceThatStaysLostIsGivenUpWithoutHanging) {
    Surface* source = Make();
    Surface* dest = Make();
    // Stays lost even when restored: every call below must give up instead of retrying, reads
    // return 0, and the destination receives nothing.
    source->SetLost(true, true);
    EXPECT_EQ(ReadPixel(source, 0, 0), 0);
    FillSurfaceRect(source, 0, 0, 10, 10, 1);
    BlitScreen(dest, source);
    BlitRect(dest, 0, 0, RECT{0, 0, 4, 4}, source);
    BlitRectKeyed(dest, 0, 0, RECT{0, 0, 4, 4}, source);
    EXPECT_EQ(source->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(ReadPixel(dest, 0, 0), 0);
}

struct ColourCase {
    int greenBits;
    // Channels are 0 to 255; made is the expected 16-bit value.
    int red, green, blue;
    uint16_t made;
};

void PrintTo(const ColourCase& c, std::ostream* out) {
    *out << c.greenBits << " green bits (" << c.red << "," << c.green << "," << c.blue << ")";
}

class ColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTest, MakeColour16DropsTheLowBits) {
    const ColourCase& c = GetParam();
    // GreenBits is global, so it is put back to 6 for the tests that follow.
    GreenBits = c.greenBits;
    EXPECT_EQ(MakeColour16(c.red, c.green, c.blue), c.made);
    GreenBits = 6;
}

// Each channel keeps its top bits: in 565, (8, 4, 8) gives red 1 << 11, green 1 << 5 and blue 1,
// 0x0821, while (7, 3, 7) drops to 0; in 555, (8, 8, 8) gives 1 << 10, 1 << 5 and 1, 0x0421.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ColourTest,
    ::testing::Values(ColourCase{6, 255, 255, 255, 0xFFFF}, ColourCase{5, 255, 255, 255, 0x7FFF},
                      ColourCase{6, 0, 255, 0, 0x07E0}, ColourCase{5, 0, 255, 0, 0x03E0},
                      ColourCase{6, 255, 0, 0, 0xF800}, ColourCase{5, 255, 0, 0, 0x7C00},
                      ColourCase{6, 7, 3, 7, 0x0000}, ColourCase{6, 8, 4, 8, 0x0821},
                      ColourCase{5, 8, 8, 8, 0x0421}));

TEST(PaletteColourTest, ConvertsSixBitEntriesInBothLayouts) {
    // Value-initialised, so every entry not set below, index 0 included, is black.
    Palette palette{};
    const uint8_t white[3] = {63, 63, 63}, green[3] = {0, 63, 0}, odd[3] = {1, 1, 1};
    // Entries are three bytes, red, green, blue, with 6-bit values, so entry n starts at byte 3 *
    // n.
    std::copy(white, white + 3, palette.Bytes + 3 * 255);
    std::copy(green, green + 3, palette.Bytes + 3 * 1);
    std::copy(odd, odd + 3, palette.Bytes + 3 * 2);
    GreenBits = 6;
    EXPECT_EQ(PaletteColour16(255, palette), 0xFFFF);
    EXPECT_EQ(PaletteColour16(1, palette), 0x07E0);
    // In 565 the red and blue of (1, 1, 1) shift out but green's 1 stays as 1 << 5, 0x0020; in 555
    // every channel drops its low bit and the entry becomes 0.
    EXPECT_EQ(PaletteColour16(2, palette), 0x0020);  // green keeps its sixth bit
    EXPECT_EQ(PaletteColour16(0, palette), 0x0000);
    GreenBits = 5;
    EXPECT_EQ(PaletteColour16(255, palette), 0x7FFF);
    EXPECT_EQ(PaletteColour16(1, palette), 0x03E0);
    EXPECT_EQ(PaletteColour16(2, palette), 0x0000);
    GreenBits = 6;
}

}  // namespace
