// Our DirectDraw surfaces: copies through Blt with and without the source key, the rectangles and
// states it refuses, copies within one surface, the surface description without a lock, and the
// count of surfaces alive.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "platform/display/ddraw.h"
#include "platform/headless/headless.h"

namespace {

// Fills the destination to mark pixels that Blt did not write. Number's values stay below it: on
// the 8 x 6 source the largest is 1 + 7 + 500 = 508, and 0xEEEE is 61166.
constexpr uint16_t Untouched = 0xEEEE;

// "destination past the right" -> "DestinationPastTheRight".
std::string CaseName(const char* what) {
    std::string name;
    bool upper = true;
    for (const char* p = what; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalnum(c)) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
        upper = false;
    }
    return name;
}

// Every test gets reset headless state and a new DirectDraw object. TearDown releases each surface
// made with Make, then the display object.
class DirectDrawSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        ASSERT_EQ(DirectDrawCreate(nullptr, &display_, nullptr), DD_OK);
    }
    void TearDown() override {
        for (IDirectDrawSurface* surface : made_) surface->Release();
        display_->Release();
    }
    // Creates a 16-bit surface of the given size and caps and records it in made_ so TearDown can
    // release it.
    IDirectDrawSurface* Make(int width, int height, DWORD caps = DDSCAPS_OFFSCREENPLAIN) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        desc.dwWidth = static_cast<DWORD>(width);
        desc.dwHeight = static_cast<DWORD>(height);
        desc.ddsCaps.dwCaps = caps;
        IDirectDrawSurface* surface = nullptr;
        EXPECT_EQ(display_->CreateSurface(&desc, &surface, nullptr), DD_OK);
        made_.push_back(surface);
        return surface;
    }
    // Pitch is in bytes, so halving it gives the row stride in 16-bit pixels. The reference it
    // returns lets the helpers write through it as well as read.
    static uint16_t& At(IDirectDrawSurface* s, int x, int y) {
        return s->Pixels()[y * (s->Pitch() / 2) + x];
    }
    // Every pixel tells where it is (1 + x + 100 * y), except that column 2 holds 0.
    static void Number(IDirectDrawSurface* s) {
        // Column 2 is zero so that a copy keyed on colour 0 skips exactly that column. For
        // example, (3,1) holds 1 + 3 + 100 = 104.
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x)
                At(s, x, y) = x == 2 ? 0 : static_cast<uint16_t>(1 + x + 100 * y);
    }
    static void Fill(IDirectDrawSurface* s, uint16_t value) {
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x) At(s, x, y) = value;
    }
    // Copies the pixels row by row into index y * Width() + x, which gives a before-image that an
    // in-place Blt cannot change.
    static std::vector<uint16_t> Snapshot(IDirectDrawSurface* s) {
        std::vector<uint16_t> pixels;
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x) pixels.push_back(At(s, x, y));
        return pixels;
    }
    // Created in SetUp and released last in TearDown.
    IDirectDraw* display_ = nullptr;
    std::vector<IDirectDrawSurface*> made_;
};

// One row of the Blt table: the rectangles, the flags, the key, the state of the surfaces, and the
// HRESULT Blt must return.
struct BltCase {
    const char* what;
    // When set, Blt gets a null rectangle, and the check below then takes the whole surface, 10 x
    // 8 for the destination or 8 x 6 for the source.
    bool wholeDest, wholeSource;  // a null rectangle instead of the one given
    RECT dest, source;
    DWORD flags;
    bool sourceHasKey;
    // Which surface to make lost, or the destination to hold locked, before Blt is called.
    enum State { Usable, SourceLost, DestLost, DestLocked } state;
    // Any result other than DD_OK means the whole destination must still hold Untouched.
    HRESULT result;
};

// Lets gtest print a failing parameter by its description.
void PrintTo(const BltCase& c, std::ostream* out) { *out << c.what; }

class BltCopyTest : public DirectDrawSurfaceTest, public ::testing::WithParamInterface<BltCase> {};

// Source 8 x 6, destination 10 x 8; a refused copy leaves the destination as it was.
TEST_P(BltCopyTest, CopiesSameSizeRectanglesAndRefusesTheRestWhole) {
    const BltCase& c = GetParam();
    IDirectDrawSurface* source = Make(8, 6);
    IDirectDrawSurface* dest = Make(10, 8);
    Number(source);
    Fill(dest, Untouched);
    // A key whose low and high ends are both 0 makes only the pixel value 0 transparent, which is
    // Number's column 2.
    DDCOLORKEY key{0, 0};
    if (c.sourceHasKey) {
        ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    }
    if (c.state == BltCase::SourceLost) source->SetLost(true, false);
    if (c.state == BltCase::DestLost) dest->SetLost(true, false);
    DDSURFACEDESC locked{};
    // The destination stays locked across the Blt so the copy meets a busy surface; it is unlocked
    // right after.
    if (c.state == BltCase::DestLocked) {
        ASSERT_EQ(dest->Lock(nullptr, &locked, 0, nullptr), DD_OK);
    }

    // These are local copies, because Blt takes non-const RECT pointers.
    RECT destRect = c.dest, sourceRect = c.source;
    EXPECT_EQ(dest->Blt(c.wholeDest ? nullptr : &destRect, source,
                        c.wholeSource ? nullptr : &sourceRect, c.flags, nullptr),
              c.result);
    if (c.state == BltCase::DestLocked) dest->Unlock(nullptr);

    const RECT to = c.wholeDest ? RECT{0, 0, 10, 8} : c.dest;
    const RECT from = c.wholeSource ? RECT{0, 0, 8, 6} : c.source;
    // A copy skips colour 0 only when DDBLT_KEYSRC is passed and the source has a key, so "keyed,
    // source without key" copies every pixel.
    const bool keyed = (c.flags & DDBLT_KEYSRC) && c.sourceHasKey;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            uint16_t expected = Untouched;
            // Each destination pixel inside `to` takes the source pixel at the same offset from
            // `from`. In the "plain" case, dest (2,3) gets source (1,1), which is 102, and dest
            // (3,3) gets source (2,1), which is 0; the keyed case leaves that one Untouched.
            if (c.result == DD_OK && x >= to.left && x < to.right && y >= to.top && y < to.bottom) {
                const uint16_t pixel = At(source, from.left + x - to.left, from.top + y - to.top);
                if (!keyed || pixel != 0) expected = pixel;
            }
            ASSERT_EQ(At(dest, x, y), expected) << x << "," << y;
        }
}

// A keyed copy, with DDBLT_WAIT kept, as in the unkeyed cases.
constexpr DWORD Keyed = DDBLT_KEYSRC | DDBLT_WAIT;

// Rectangles of the same size are copied. A size mismatch gives DDERR_UNSUPPORTED: 10 x 8 onto 8 x
// 6, 4 wide from 3, or 4 tall from 3. A rectangle outside its surface, empty or reversed gives
// DDERR_INVALIDRECT. A lost surface gives DDERR_SURFACELOST, and a locked destination gives
// DDERR_SURFACEBUSY.
INSTANTIATE_TEST_SUITE_P(
    Cases, BltCopyTest,
    ::testing::Values(
        BltCase{"plain",
                false,
                false,
                {2, 3, 5, 5},
                {1, 1, 4, 3},
                DDBLT_WAIT,
                true,
                BltCase::Usable,
                DD_OK},
        BltCase{
            "keyed", false, false, {2, 3, 5, 5}, {1, 1, 4, 3}, Keyed, true, BltCase::Usable, DD_OK},
        BltCase{"keyed, source without key",
                false,
                false,
                {2, 3, 5, 5},
                {1, 1, 4, 3},
                Keyed,
                false,
                BltCase::Usable,
                DD_OK},
        BltCase{"whole source", false, true, {1, 1, 9, 7}, {}, Keyed, true, BltCase::Usable, DD_OK},
        BltCase{"corner to corner",
                false,
                false,
                {9, 7, 10, 8},
                {7, 5, 8, 6},
                DDBLT_WAIT,
                true,
                BltCase::Usable,
                DD_OK},
        BltCase{"whole destination, other size",
                true,
                true,
                {},
                {},
                DDBLT_WAIT,
                true,
                BltCase::Usable,
                DDERR_UNSUPPORTED},
        BltCase{"wider destination",
                false,
                false,
                {0, 0, 4, 3},
                {0, 0, 3, 3},
                DDBLT_WAIT,
                true,
                BltCase::Usable,
                DDERR_UNSUPPORTED},
        BltCase{"taller destination",
                false,
                false,
                {0, 0, 3, 4},
                {0, 0, 3, 3},
                Keyed,
                true,
                BltCase::Usable,
                DDERR_UNSUPPORTED},
        BltCase{"destination past the right",
                false,
                false,
                {8, 0, 11, 2},
                {0, 0, 3, 2},
                DDBLT_WAIT,
                true,
                BltCase::Usable,
                DDERR_INVALIDRECT},
        BltCase{"destination above",
                false,
                false,
                {0, -1, 3, 1},
                {0, 0, 3, 2},
                DDBLT_WAIT,
                true,
                BltCase::Usable,
                DDERR_INVALIDRECT},
        BltCase{"source past the bottom",
                false,
                false,
                {0, 0, 3, 2},
                {0, 5, 3, 7},
                DDBLT_WAIT,
                true,
                BltCase::Usable,
                DDERR_INVALIDRECT},
        BltCase{"source left of 0",
                false,
                false,
                {0, 0, 3, 2},
                {-1, 0, 2, 2},
                Keyed,
                true,
                BltCase::Usable,
                DDERR_INVALIDRECT},
        BltCase{"empty",
                false,
                false,
                {2, 2, 2, 4},
                {2, 2, 2, 4},
                DDBLT_WAIT,
                true,
                BltCase::Usable,
                DDERR_INVALIDRECT},
        BltCase{"reversed",
                false,
                false,
                {4, 2, 2, 4},
                {4, 2, 2, 4},
                DDBLT_WAIT,
                true,
                BltCase::Usable,
                DDERR_INVALIDRECT},
        BltCase{"source lost",
                false,
                false,
                {2, 3, 5, 5},
                {1, 1, 4, 3},
                Keyed,
                true,
                BltCase::SourceLost,
                DDERR_SURFACELOST},
        BltCase{"destination lost",
                false,
                false,
                {2, 3, 5, 5},
                {1, 1, 4, 3},
                DDBLT_WAIT,
                true,
                BltCase::DestLost,
                DDERR_SURFACELOST},
        BltCase{"destination locked",
                false,
                false,
                {2, 3, 5, 5},
                {1, 1, 4, 3},
                DDBLT_WAIT,
                true,
                BltCase::DestLocked,
                DDERR_SURFACEBUSY}),
    [](const auto& info) { return CaseName(info.param.what); });

// Overlapping copies within one surface, in every direction, give what a copy through a
// separate buffer gives.
TEST_F(DirectDrawSurfaceTest, CopiesWithinOneSurfaceAsThroughABuffer) {
    // A 12 x 10 surface keyed on 0 serves as both source and destination.
    IDirectDrawSurface* s = Make(12, 10);
    DDCOLORKEY key{0, 0};
    s->SetColorKey(DDCKEY_SRCBLT, &key);
    const struct {
        int dx, dy;
    } moves[] = {{2, 1}, {-2, -1}, {3, 0}, {-3, 0}, {0, 2}, {0, -2}, {1, -1}};
    // Every move is tried unkeyed and keyed. The surface is renumbered before each try, because
    // the previous Blt changed it.
    for (const auto& move : moves)
        for (DWORD flags : {DWORD{DDBLT_WAIT}, Keyed}) {
            Number(s);
            const std::vector<uint16_t> before = Snapshot(s);
            // A 6 x 4 block at (3,3). The largest moves stay inside the surface: {3,0} gives
            // {6,3,12,7}, which ends exactly at width 12.
            RECT from{3, 3, 9, 7};
            RECT to{from.left + move.dx, from.top + move.dy, from.right + move.dx,
                    from.bottom + move.dy};
            ASSERT_EQ(s->Blt(&to, s, &from, flags, nullptr), DD_OK);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x) {
                    uint16_t expected = before[y * 12 + x];
                    if (x >= to.left && x < to.right && y >= to.top && y < to.bottom) {
                        // The expected value is read from `before`, so a copy in the wrong
                        // direction would show up: it reads pixels it has already overwritten in
                        // the overlap.
                        const uint16_t pixel = before[(y - move.dy) * 12 + (x - move.dx)];
                        // DDBLT_WAIT alone is the unkeyed copy; a keyed copy keeps the old pixel
                        // wherever the source holds 0.
                        if (flags == DDBLT_WAIT || pixel != 0) expected = pixel;
                    }
                    ASSERT_EQ(At(s, x, y), expected)
                        << "move " << move.dx << "," << move.dy << " flags " << flags << " at " << x
                        << "," << y;
                }
        }
}

// The description must come from the surface itself, so it stays available while a lock is held
// and after the memory is lost.
TEST_F(DirectDrawSurfaceTest, SurfaceDescriptionNeedsNoLock) {
    IDirectDrawSurface* s = Make(13, 4, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    DDSURFACEDESC locked{};
    ASSERT_EQ(s->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(s->GetSurfaceDesc(&desc), DD_OK);  // even while locked
    s->Unlock(nullptr);
    // The reported flags include DDSD_PITCH even though the caller asked for none.
    EXPECT_EQ(desc.dwFlags, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH);
    EXPECT_EQ(desc.dwWidth, 13u);
    EXPECT_EQ(desc.dwHeight, 4u);
    EXPECT_EQ(desc.lPitch, locked.lPitch);
    // The pitch must hold the 13 pixels of 2 bytes each, so at least 26, and it must equal the
    // pitch that Lock reported.
    EXPECT_GE(desc.lPitch, 26);
    EXPECT_EQ(desc.ddsCaps.dwCaps, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    // A null description is refused rather than written to.
    EXPECT_EQ(s->GetSurfaceDesc(nullptr), DDERR_INVALIDPARAMS);

    s->SetLost(true, false);  // the description does not depend on the memory
    EXPECT_EQ(s->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 13u);
}

// LiveCount is measured against `base`, so only the surfaces made here are counted.
TEST_F(DirectDrawSurfaceTest, LiveCountFollowsCreationAndRelease) {
    const int base = IDirectDrawSurface::LiveCount();
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface* front = nullptr;
    ASSERT_EQ(display_->CreateSurface(&desc, &front, nullptr), DD_OK);
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), base + 2);  // the front and its back buffer

    // The attached back buffer is handed out marked DDSCAPS_BACKBUFFER. Releasing that pointer
    // leaves the count at base + 2, because the back buffer lives as long as its front.
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    DDSURFACEDESC backDesc{};
    ASSERT_EQ(back->GetSurfaceDesc(&backDesc), DD_OK);
    EXPECT_TRUE(backDesc.ddsCaps.dwCaps & DDSCAPS_BACKBUFFER);
    back->Release();  // lives as long as its front
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), base + 2);

    IDirectDrawSurface* plain = nullptr;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = 0;  // refused: nothing to count
    desc.dwHeight = 5;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    // A refused creation must leave the count where it was.
    EXPECT_NE(display_->CreateSurface(&desc, &plain, nullptr), DD_OK);
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), base + 2);
    desc.dwWidth = 5;
    ASSERT_EQ(display_->CreateSurface(&desc, &plain, nullptr), DD_OK);
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), base + 3);

    // Releasing the front takes its back buffer with it, 2 surfaces, which leaves only the plain
    // one at base + 1.
    front->Release();
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), base + 1);
    plain->Release();
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), base);
}

}  // namespace
