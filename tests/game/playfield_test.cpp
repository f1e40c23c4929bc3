// Level set-up, the claimed share, and the screen refresh through the list of changed rectangles.
#include <gtest/gtest.h>

#include "game_test_support.h"
#include "image/picture_test_support.h"

using namespace game_test;

namespace {

using PlayfieldTest = GameTest;

TEST_F(PlayfieldTest, NewLevelIsABorderTwoPixelsWideAroundOpenGround) {
    // A border two pixels wide takes 640 × 480 − 636 × 476 = 307200 − 302736 = 4464 pixels, since
    // open ground runs from (2, 2) to (637, 477) inclusive.
    EXPECT_EQ(ClaimedPixels, 4464);
    // 4464 of 307200 is about 1.45 percent, and the fraction is dropped, so the share reads 1.
    EXPECT_EQ(ClaimedPercent(), 1);
    // The same layout is checked on both surfaces: set-up must write the border and open ground to
    // the backup as well as to the playfield.
    for (Surface* surface : {PlayfieldSurface, BackupSurface}) {
        EXPECT_EQ(ReadPixel(surface, 0, 0), LineCode);
        EXPECT_EQ(ReadPixel(surface, 1, 1), LineCode);
        EXPECT_EQ(ReadPixel(surface, 638, 478), LineCode);
        EXPECT_EQ(ReadPixel(surface, 638, 1), LineCode);
        EXPECT_EQ(ReadPixel(surface, 2, 2), OpenCode);
        EXPECT_EQ(ReadPixel(surface, 637, 477), OpenCode);
        // The count of claimed pixels held by the game must agree with a count taken from the
        // pixels themselves, on each surface.
        EXPECT_EQ(CountClaimed(surface), 4464);
    }
    EXPECT_TRUE(InvariantsHold());
    // No picture here: claimed ground shows a colour that is neither black nor a code.
    const uint16_t fallback = BackgroundCopy[1000];
    EXPECT_EQ(fallback, FallbackBackground());
    // BackgroundValue leaves the fallback unchanged, so the fallback is already a value that no
    // code collides with.
    EXPECT_EQ(BackgroundValue(fallback), fallback);
    EXPECT_NE(fallback, 0x0000);
}

TEST_F(PlayfieldTest, CodesInThePictureMoveToTheirNeighbours) {
    const struct {
        uint16_t picture, stored;
    } cases[] = {{0x0000, 0x0001}, {0x001F, 0x001E}, {0x03E0, 0x03DF}, {0x7F00, 0x7EFF},
                 {0xFFFF, 0xFFFE}, {0x0001, 0x0001}, {0x1234, 0x1234}, {0x7EFF, 0x7EFF}};
    for (const auto& c : cases) {
        // The first five picture values equal codes and are moved by one to a neighbouring value.
        // The last three are not codes and are stored as they are. Either way, the stored value
        // must count as claimed.
        EXPECT_EQ(BackgroundValue(c.picture), c.stored) << c.picture;
        EXPECT_TRUE(IsClaimedValue(c.stored));
    }
    // Open ground, trail and the monsters are the codes that the rules treat as unclaimed.
    for (uint16_t code : {OpenCode, TrailCode, SnakeCode, BouncerCode})
        EXPECT_FALSE(IsClaimedValue(code));
    // The line code counts as claimed, and that is how the border adds to the claimed pixels.
    EXPECT_TRUE(IsClaimedValue(LineCode));
}

// Pictures written by ImageMagick: black and white halves meeting on a block boundary decode
// exactly, and black and white are two of the codes.
TEST_F(PlayfieldTest, LevelsCycleThroughFourteenPicturesAndAvoidCodes) {
    // Without the tool no test pictures can be written, so the test is skipped rather than failed.
    if (!picture_test::HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_TRUE(picture_test::Shell(
        "convert -size 320x480 xc:black -size 320x480 xc:white +append FELD1.JPG"));
    ASSERT_TRUE(picture_test::Shell(
        "convert -size 320x480 xc:white -size 320x480 xc:black +append FELD14.JPG"));
    // FELD2 is only 320 × 240, which is smaller than the screen, so level 1 falls back. No FELD3
    // is written, so level 2 falls back too.
    ASSERT_TRUE(picture_test::Shell("convert -size 320x240 xc:white FELD2.JPG"));
    const struct {
        int32_t level;
        uint16_t left, right;
    } cases[] = {{0, 0x0001, 0xFFFE},
                 {13, 0xFFFE, 0x0001},
                 {14, 0x0001, 0xFFFE},
                 {27, 0xFFFE, 0x0001},
                 {1, FallbackBackground(), FallbackBackground()},   // too small
                 {2, FallbackBackground(), FallbackBackground()}};  // missing
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Levels 0 and 14 both show FELD1, and levels 13 and 27 both show FELD14, so a picture is
        // chosen from the level index taken modulo 14.
        LevelIndex = c.level;
        SetUpLevel();
        EXPECT_EQ(BackgroundCopy[0], c.left);
        // Row 479 at x = 319 is the last pixel of the left half. Index 320 in row 0 is the first
        // pixel of the right half.
        EXPECT_EQ(BackgroundCopy[479 * 640 + 319], c.left);
        // The picture's black is stored as 0x0001 and its white as 0xFFFE, as in the previous
        // test.
        EXPECT_EQ(BackgroundCopy[320], c.right);
        EXPECT_EQ(BackgroundCopy[479 * 640 + 639], c.right);
        // Loading a picture must not change the claimed count, which holds only the border.
        EXPECT_EQ(ClaimedPixels, 4464);
        EXPECT_TRUE(InvariantsHold());
    }
}

TEST_F(PlayfieldTest, ReleaseLevelLeavesNothingBehindAndMayBeRepeated) {
    ReleaseLevel();
    EXPECT_EQ(PlayfieldSurface, nullptr);
    EXPECT_EQ(BackupSurface, nullptr);
    EXPECT_EQ(BackgroundCopy, nullptr);
    // A second release with nothing left to free must be harmless, and set-up must work
    // afterwards.
    ReleaseLevel();
    SetUpLevel();
    EXPECT_NE(PlayfieldSurface, nullptr);
}

TEST_F(PlayfieldTest, ClaimedPercentDropsTheFraction) {
    // 230399 × 100 / 307200 is just under 75, so it reads 74. 230400 is exactly three quarters of
    // the field.
    for (const auto& [claimed, percent] :
         std::vector<std::pair<int32_t, int32_t>>{{230399, 74}, {230400, 75}, {307200, 100}}) {
        ClaimedPixels = claimed;
        EXPECT_EQ(ClaimedPercent(), percent);
    }
}

TEST_F(PlayfieldTest, DirtyListHoldsTwoHundredFiftyAndFlushCopiesThemToTheFront) {
    FillSurfaceRect(BackBuffer, 0, 0, 640, 480, 0x1234);
    EXPECT_EQ(ReadPixel(FrontBuffer, 5, 5), 0);
    // The back buffer is filled, but nothing copies it to the front until a rectangle is listed.
    FlushDirty(DirtyRects);  // an empty list copies nothing
    EXPECT_EQ(ReadPixel(FrontBuffer, 5, 5), 0);

    // Each rectangle covers one pixel at (i, 0), so the 250 of them cover x from 0 to 249 of row
    // 0.
    for (int32_t i = 0; i < MaxDirtyRects; ++i) MarkDirty(DirtyRects, RECT{i, 0, i + 1, 1});
    EXPECT_EQ(DirtyRects->Count, 250);
    EXPECT_EQ(DirtyRects->Rects[249].left, 249);
    FlushDirty(DirtyRects);
    EXPECT_EQ(DirtyRects->Count, 0);
    EXPECT_EQ(ReadPixel(FrontBuffer, 0, 0), 0x1234);
    EXPECT_EQ(ReadPixel(FrontBuffer, 249, 0), 0x1234);
    // Rectangles are right- and bottom-exclusive: x = 250 and row 1 lie outside every listed
    // rectangle.
    EXPECT_EQ(ReadPixel(FrontBuffer, 250, 0), 0);
    EXPECT_EQ(ReadPixel(FrontBuffer, 0, 1), 0);

    // One more than the list holds: it becomes the whole screen, which covers later ones.
    for (int32_t i = 0; i < MaxDirtyRects; ++i) MarkDirty(DirtyRects, RECT{i, 0, i + 1, 1});
    FillSurfaceRect(BackBuffer, 0, 0, 640, 480, 0x4321);
    // This is the 251st mark. It replaces the whole list with one full-screen rectangle.
    MarkDirty(DirtyRects, RECT{300, 300, 301, 301});
    ASSERT_EQ(DirtyRects->Count, 1);
    EXPECT_EQ(DirtyRects->Rects[0].right, 640);
    EXPECT_EQ(DirtyRects->Rects[0].bottom, 480);
    // A mark made after the overflow is already covered by the full screen, so the count stays 1.
    MarkDirty(DirtyRects, RECT{5, 5, 6, 6});
    EXPECT_EQ(DirtyRects->Count, 1);
    FlushDirty(DirtyRects);
    EXPECT_EQ(ReadPixel(FrontBuffer, 0, 0), 0x4321);
    EXPECT_EQ(ReadPixel(FrontBuffer, 639, 479), 0x4321);

    // Clearing an empty list, and clearing after a mark, must both leave the list at zero.
    ClearDirty(DirtyRects);
    MarkDirty(DirtyRects, RECT{0, 0, 1, 1});
    ClearDirty(DirtyRects);
    EXPECT_EQ(DirtyRects->Count, 0);
}

TEST_F(PlayfieldTest, RestoreRectCopiesWhatIsOnScreenAndListsTheWholeRectangle) {
    Fill(2, 2, 638, 478, 0x4321);
    ClearBackBuffer(0x0F0F);
    // The rectangle reaches past the top-left corner. Only the on-screen part from (0, 0) to (9,
    // 9) is copied, but the rectangle is listed unclipped.
    RestoreRect(-5, -5, 10, 10);
    ASSERT_EQ(DirtyRects->Count, 1);
    EXPECT_EQ(DirtyRects->Rects[0].left, -5);
    EXPECT_EQ(DirtyRects->Rects[0].top, -5);
    // (0, 0) is border, so it shows the line code. (9, 9) is inside the filled ground.
    EXPECT_EQ(ReadPixel(BackBuffer, 0, 0), LineCode);
    EXPECT_EQ(ReadPixel(BackBuffer, 9, 9), 0x4321);
    EXPECT_EQ(ReadPixel(BackBuffer, 10, 9), 0x0F0F);
    EXPECT_EQ(ReadPixel(BackBuffer, 9, 10), 0x0F0F);
    // Clipping works at the bottom-right edge too: (639, 479) is copied, while x = 629 lies left
    // of the rectangle and keeps the back-buffer colour.
    RestoreRect(630, 470, 650, 490);
    EXPECT_EQ(ReadPixel(BackBuffer, 639, 479), LineCode);
    EXPECT_EQ(ReadPixel(BackBuffer, 629, 479), 0x0F0F);

    // The whole playfield is copied into the back buffer, yet the dirty list still holds only the
    // two rectangles listed by RestoreRect.
    ShowPlayfield();  // marks nothing
    EXPECT_EQ(DirtyRects->Count, 2);
    EXPECT_EQ(ReadPixel(BackBuffer, 320, 240), 0x4321);
}

}  // namespace
