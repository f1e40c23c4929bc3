// Picture objects: placement of their surfaces, clipping to the screen with and without the colour
// key, rectangles cut from files and surfaces, pictures with nothing to show, lost surfaces.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "image/image_loader.h"
#include "image/picture.h"
#include "image/picture_test_support.h"
#include "image/pix_format.h"

namespace {

// Each PictureObjectTest first fills the whole 640 x 480 destination with this value, so any pixel
// still equal to it was not written by a draw.
constexpr uint16_t Background = 0xFFFF;  // never a colour of the test sheet
// The sheet is larger than the 640 x 480 destination in both directions, so cuts can run past the
// screen's right and bottom and be wider or taller than 640.
constexpr int SheetWidth = 700, SheetHeight = 600;

// "destination past the right" -> "DestinationPastTheRight".
std::string CaseName(const char* what) {
    std::string name;
    bool upper = true;
    for (const char* p = what; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Each run of non-alphanumeric characters is dropped and makes the next character a
        // capital; digits pass unchanged, so "700 x 100" becomes "700X100".
        if (!std::isalnum(c)) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
        upper = false;
    }
    return name;
}

// Reads the capability flags the surface was made with, so tests can see which placement it got;
// dwSize has to be filled in first, as DirectDraw descriptions require.
DWORD Caps(Surface* surface) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    surface->GetSurfaceDesc(&desc);
    return desc.ddsCaps.dwCaps;
}

// Pitch is in bytes, so halving it gives the row length in 16-bit pixels; the result is a
// reference, usable to read or write a pixel.
uint16_t& At(Surface* s, int x, int y) { return s->Pixels()[y * (s->Pitch() / 2) + x]; }

class PictureObjectTest : public picture_test::PictureTest {
protected:
    // Writes a 700 x 600 PIX sheet, loads it as sheet_ and makes a 640 x 480 destination filled
    // with Background; every test draws into dest_ and compares against sheet_.
    void SetUp() override {
        PictureTest::SetUp();
        // Index (7x + 13y) mod 256, so that a picture one column or row off never matches; index
        // 0 is black, every other index a colour of its own.
        std::vector<uint8_t> indices;
        for (int y = 0; y < SheetHeight; ++y)
            for (int x = 0; x < SheetWidth; ++x)
                indices.push_back(static_cast<uint8_t>(7 * x + 13 * y));
        // Palette entry i gets i >> 2 as red and i & 63 as green, with blue left 0: index 20, at
        // sheet pixel 1,1, gives red 5 and green 20.
        Palette palette{};
        for (int i = 0; i < 256; ++i) {
            palette.Bytes[3 * i] = static_cast<uint8_t>(i >> 2);
            palette.Bytes[3 * i + 1] = static_cast<uint8_t>(i & 63);
        }
        FILE* file = std::fopen("SHEET.PIX", "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(WritePix(file, indices.data(), SheetWidth, SheetHeight, palette));
        std::fclose(file);
        LoadImageFile("SHEET.PIX", &Slot(), nullptr);
        sheet_ = surfaces_.back();
        ASSERT_NE(sheet_, nullptr);
        ASSERT_EQ(NewSurface(640, 480, DDSCAPS_OFFSCREENPLAIN, &Slot()), DD_OK);
        dest_ = surfaces_.back();
        FillSurfaceRect(dest_, 0, 0, 640, 480, Background);
    }
    // The sheet's pixel, or 0 outside it.
    uint16_t Sheet(int x, int y) {
        // Outside the file the picture is expected to hold black, which keyed drawing skips and
        // opaque drawing copies.
        return x >= 0 && y >= 0 && x < SheetWidth && y < SheetHeight ? At(sheet_, x, y) : 0;
    }
    // True only if every pixel of dest_ still holds Background.
    bool Untouched() {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (At(dest_, x, y) != Background) return false;
        return true;
    }
    Surface* sheet_ = nullptr;
    Surface* dest_ = nullptr;
};

// One placement: the rectangle cut from the sheet, the screen position of its top-left corner,
// keyed or opaque drawing, and the caps its surface must have.
struct PlacementCase {
    const char* what;
    RECT cut;  // of the 700 x 600 sheet
    int x, y;
    bool keyed;
    DWORD caps;
    RECT shown;  // screen pixels that receive the picture; empty: none
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.what; }

class PlacementTest : public PictureObjectTest,
                      public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, PlacesItsSurfaceAndDrawsClippedToTheScreen) {
    const PlacementCase& c = GetParam();
    Picture picture("SHEET.PIX", c.cut.left, c.cut.top, c.cut.right, c.cut.bottom);
    ASSERT_NE(picture.surface, nullptr);
    EXPECT_EQ(picture.width, c.cut.right - c.cut.left);
    EXPECT_EQ(picture.height, c.cut.bottom - c.cut.top);
    EXPECT_EQ(picture.surface->Width(), picture.width);
    EXPECT_EQ(picture.surface->Height(), picture.height);
    // The cases expect system memory exactly when a side exceeds 640: 641 x 10 and 100 x 641 go
    // there, 100 x 640 does not.
    EXPECT_EQ(Caps(picture.surface), c.caps);

    if (c.keyed)
        picture.DrawKeyed(dest_, c.x, c.y);
    else
        picture.DrawOpaque(dest_, c.x, c.y);
    int shown = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint16_t expected = Background;
            if (x >= c.shown.left && x < c.shown.right && y >= c.shown.top && y < c.shown.bottom) {
                // Screen x shows sheet column cut.left + x - c.x: for "left of the screen", screen
                // column 0 shows sheet column 0 + 0 + 100 = 100.
                const uint16_t pixel = Sheet(c.cut.left + x - c.x, c.cut.top + y - c.y);
                // Keyed drawing leaves out index 0's black, so those pixels keep Background.
                if (!c.keyed || pixel != 0) expected = pixel;
                ++shown;
            }
            ASSERT_EQ(At(dest_, x, y), expected) << "screen " << x << "," << y;
        }
    // A case with an empty shown rectangle must draw nowhere, and a non-empty one must count at
    // least one pixel.
    EXPECT_EQ(shown > 0, c.shown.right > c.shown.left);
}

constexpr DWORD Default = DDSCAPS_OFFSCREENPLAIN;
constexpr DWORD System = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
constexpr RECT None{0, 0, 0, 0};

// In "past the top left", the 100 x 100 cut placed at -30,-40 shows its columns 30..99 and rows
// 40..99 on the screen from 0,0 to 70,60.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    ::testing::Values(
        // Columns 100..299 of the picture at screen columns 0..199.
        PlacementCase{
            "left of the screen", {0, 0, 300, 40}, -100, 0, false, Default, {0, 0, 200, 40}},
        PlacementCase{"right edge at 0", {0, 0, 300, 40}, -300, 0, false, Default, None},
        PlacementCase{"at the screen width", {0, 0, 300, 40}, 640, 10, true, Default, None},
        PlacementCase{
            "one column in", {0, 0, 300, 40}, 639, 10, false, Default, {639, 10, 640, 50}},
        PlacementCase{"above", {0, 0, 300, 40}, 0, -40, false, Default, None},
        PlacementCase{"below", {0, 0, 300, 40}, 0, 480, true, Default, None},
        PlacementCase{"full screen keyed", {0, 0, 640, 480}, 0, 0, true, Default, {0, 0, 640, 480}},
        PlacementCase{
            "full screen opaque", {0, 0, 640, 480}, 0, 0, false, Default, {0, 0, 640, 480}},
        PlacementCase{"700 x 100", {0, 0, 700, 100}, 0, 0, false, System, {0, 0, 640, 100}},
        PlacementCase{"641 x 10", {0, 0, 641, 10}, 0, 0, false, System, {0, 0, 640, 10}},
        PlacementCase{"100 x 600", {0, 0, 100, 600}, 0, 0, false, Default, {0, 0, 100, 480}},
        PlacementCase{"100 x 640", {0, 0, 100, 640}, 0, 0, true, Default, {0, 0, 100, 480}},
        PlacementCase{"100 x 641", {0, 0, 100, 641}, 0, 0, true, System, {0, 0, 100, 480}},
        PlacementCase{"past the bottom right",
                      {10, 20, 110, 70},
                      600,
                      470,
                      true,
                      Default,
                      {600, 470, 640, 480}},
        PlacementCase{
            "past the top left", {50, 60, 150, 160}, -30, -40, false, Default, {0, 0, 70, 60}},
        // Rectangles reaching outside the file keep what lies inside and nothing else.
        PlacementCase{"cut past the end of the file",
                      {650, 550, 750, 650},
                      5,
                      5,
                      false,
                      Default,
                      {5, 5, 105, 105}},
        PlacementCase{"cut before the start of the file",
                      {-10, -20, 90, 80},
                      0,
                      0,
                      true,
                      Default,
                      {0, 0, 100, 100}}),
    [](const auto& info) { return CaseName(info.param.what); });

TEST_F(PictureObjectTest, SurfaceConstructorLeavesItsSourceAndOutlivesIt) {
    const std::vector<uint16_t> before = picture_test::SurfacePixels(sheet_, 700, 100);
    const int live = IDirectDrawSurface::LiveCount();
    // Copies the sheet's 680 x 90 rectangle from 10,5 into a surface of its own, which makes one
    // more live surface.
    auto picture = std::make_unique<Picture>(sheet_, 10, 5, 690, 95);
    ASSERT_NE(picture->surface, nullptr);
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), live + 1);
    EXPECT_EQ(Caps(picture->surface), Default);  // even when wider than the screen
    EXPECT_EQ(picture_test::SurfacePixels(sheet_, 700, 100), before);

    sheet_->Release();
    // This keeps the slot from referring to the surface just released.
    surfaces_[0] = nullptr;  // the sheet's slot
    picture->DrawOpaque(dest_, 0, 0);
    // Drawing after the sheet is gone still shows its pixels, clipped to 640 columns; the
    // picture's 90 rows end before row 90.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(At(dest_, x, y), before[(y + 5) * 700 + x + 10]) << x << "," << y;
    EXPECT_EQ(At(dest_, 0, 90), Background);
    picture.reset();
    // The sheet and the picture's surface are both gone: live + 1 - 1 - 1.
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), live - 1);
}

TEST_F(PictureObjectTest, PicturesWithNothingToShowDrawNothing) {
    const int live = IDirectDrawSurface::LiveCount();
    std::vector<std::unique_ptr<Picture>> pictures;
    // A missing file still records the cut's size as width and height, but no surface.
    pictures.push_back(std::make_unique<Picture>("MISSING.PIX", 0, 0, 640, 480));
    pictures.push_back(std::make_unique<Picture>(static_cast<Surface*>(nullptr), 0, 0, 640, 480));
    pictures.push_back(std::make_unique<Picture>(sheet_, 5, 5, 5, 100));     // no columns
    pictures.push_back(std::make_unique<Picture>("SHEET.PIX", 9, 9, 1, 1));  // reversed
    IDirectDraw* display = DisplayObject;
    DisplayObject = nullptr;  // no surface can be made
    pictures.push_back(std::make_unique<Picture>(sheet_, 0, 0, 640, 480));
    DisplayObject = display;
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), live);  // nothing made, nothing left over
    EXPECT_EQ(pictures[0]->width, 640);
    EXPECT_EQ(pictures[0]->height, 480);
    // No picture holds a surface, and both kinds of drawing, even at an offset, must leave dest_
    // as it was.
    for (auto& picture : pictures) {
        EXPECT_EQ(picture->surface, nullptr);
        picture->DrawKeyed(dest_, 0, 0);
        picture->DrawOpaque(dest_, -5, 7);
    }
    EXPECT_TRUE(Untouched());
}

TEST_F(PictureObjectTest, LostSurfacesAreRestoredAndTheDrawingRepeated) {
    Picture picture("SHEET.PIX", 0, 0, 640, 480);
    ASSERT_NE(picture.surface, nullptr);
    // The destination is lost but restorable: the draw restores dest_ and repeats, so the pixel
    // arrives.
    dest_->SetLost(true, false);
    picture.DrawOpaque(dest_, 0, 0);
    EXPECT_EQ(dest_->IsLost(), DD_OK);
    EXPECT_EQ(At(dest_, 123, 45), At(sheet_, 123, 45));

    FillSurfaceRect(dest_, 0, 0, 640, 480, Background);
    // Now the picture's own surface is lost; it is restored the same way before the keyed draw.
    picture.surface->SetLost(true, false);
    picture.DrawKeyed(dest_, 0, 0);
    EXPECT_EQ(picture.surface->IsLost(), DD_OK);
    EXPECT_EQ(At(dest_, 123, 45), At(sheet_, 123, 45));

    // A destination that never comes back is given up, not waited for.
    FillSurfaceRect(dest_, 0, 0, 640, 480, Background);
    dest_->SetLost(true, true);
    picture.DrawKeyed(dest_, 0, 0);
    // The destination is still lost after the draw, and nothing was written.
    EXPECT_EQ(dest_->IsLost(), DDERR_SURFACELOST);
    dest_->SetLost(false, false);
    EXPECT_TRUE(Untouched());
}

}  // namespace
