// The status line with the game's own strip and font: the numbers read back glyph by glyph in both
// languages, a score past six digits, empty cells, the changed rectangle, and missing files; the
// player seen through the strip on the top border and as he leaves the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/main_loop.h"
#include "archive/data_files.h"
#include "game/game_test_support.h"
#include "image/image_loader.h"
#include "screens/status_line.h"

namespace {

namespace fs = std::filesystem;

// A glyph cell of FNTS.PIX is 11 by 14 pixels, 16 to a row, starting at character 32; for example
// '0' (48) is glyph 16, so it sits at column 0, row 14 of the sheet.
constexpr int CellWidth = 11, CellHeight = 14, FontColumns = 16;

// Pitch is in bytes, so halving it gives 16-bit pixels per row; nothing checks bounds, so callers
// keep x and y inside the surface.
uint16_t Pixel(Surface* s, int x, int y) { return s->Pixels()[y * (s->Pitch() / 2) + x]; }

// The 640 by 480 screen as a flat vector indexed y * 640 + x, the layout that WithStrip, Read and
// ElsewhereAs index into.
std::vector<uint16_t> Screen(Surface* s) {
    std::vector<uint16_t> pixels;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pixels.push_back(Pixel(s, x, y));
    return pixels;
}

// A game's level with the archive that holds INFO.PIX and FNTS.PIX beside it, and both pictures
// loaded as they are, to compare the screen with.
class StatusLineTest : public game_test::GameTest {
protected:
    // The archive is copied into the folder before the two loads, because INFO.PIX and FNTS.PIX
    // are read from it.
    void SetUp() override {
        GameTest::SetUp();
        fs::copy_file(fs::path(TRAZO_GAME_DATA_DIR) / "ONLY.ONE", folder_.Path() / "ONLY.ONE");
        LoadImageFile("INFO.PIX", &info_, nullptr);
        LoadImageFile("FNTS.PIX", &font_, nullptr);
        ASSERT_NE(info_, nullptr);
        ASSERT_NE(font_, nullptr);
    }
    // IsEnglish goes back to 1 so that a German case does not carry over into the next test.
    void TearDown() override {
        ReleaseStatus();
        if (info_ != nullptr) info_->Release();
        if (font_ != nullptr) font_->Release();
        IsEnglish = 1;
        GameTest::TearDown();
    }

    // The screen with the strip of INFO.PIX from row top drawn over it, black left out.
    std::vector<uint16_t> WithStrip(std::vector<uint16_t> screen, int top, int height) {
        // Black counts as transparent, so only non-zero strip pixels replace the screen; tests
        // pass top 58 with height 20 for English and top 0 with height 22 for German.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 640; ++x)
                if (const uint16_t p = Pixel(info_, x, top + y); p != 0) screen[y * 640 + x] = p;
        return screen;
    }

    // The characters in the back buffer's cells from (x, y) on, each found as the glyph that,
    // drawn over what lay there before, gives exactly what is there now; '?' for none.
    std::string Read(const std::vector<uint16_t>& under, int x, int y, int cells) {
        // Cell k starts at x + k * 11; every code 32 to 127 is tried and the first whose glyph,
        // with its black pixels showing `under`, matches all 154 pixels wins.
        std::string text;
        for (int cell = 0; cell < cells; ++cell) {
            char found = '?';
            // An untouched cell matches code 32 when its glyph is blank, which is how empty cells
            // read back as ' '.
            for (int code = 32; code < 128 && found == '?'; ++code) {
                const int g = code - 32;
                const int gx = (g % FontColumns) * CellWidth, gy = (g / FontColumns) * CellHeight;
                bool same = true;
                for (int j = 0; j < CellHeight && same; ++j)
                    for (int i = 0; i < CellWidth && same; ++i) {
                        const int sx = x + cell * CellWidth + i, sy = y + j;
                        const uint16_t glyph = Pixel(font_, gx + i, gy + j);
                        const uint16_t expected = glyph != 0 ? glyph : under[sy * 640 + sx];
                        same = Pixel(BackBuffer, sx, sy) == expected;
                    }
                if (same) found = static_cast<char>(code);
            }
            text += found;
        }
        return text;
    }

    // Every pixel outside the number cells is as expected.
    static ::testing::AssertionResult ElsewhereAs(const std::vector<uint16_t>& expected) {
        // Percent at 120, level at 254, score at 382 and lives at 537, each in rows 5 to 18; the
        // score field covers only six cells.
        const struct { int x, cells; } fields[] = {{120, 3}, {254, 3}, {382, 6}, {537, 3}};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                bool inNumber = false;
                for (const auto& f : fields)
                    inNumber |=
                        y >= 5 && y < 5 + CellHeight && x >= f.x && x < f.x + f.cells * CellWidth;
                if (!inNumber && Pixel(BackBuffer, x, y) != expected[y * 640 + x])
                    return ::testing::AssertionFailure() << "differs at " << x << "," << y;
            }
        return ::testing::AssertionSuccess();
    }

    // The check is exactly one rectangle of 640 by 22 even for the 20-row English strip; callers
    // clear DirtyRects first so only DrawStatus's marks count.
    static ::testing::AssertionResult MarkedTheStrip() {
        if (DirtyRects->Count != 1)
            return ::testing::AssertionFailure() << DirtyRects->Count << " rectangles";
        const RECT& r = DirtyRects->Rects[0];
        if (r.left != 0 || r.top != 0 || r.right != 640 || r.bottom != 22)
            return ::testing::AssertionFailure()
                   << "marked " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        return ::testing::AssertionSuccess();
    }

    Surface* info_ = nullptr;
    Surface* font_ = nullptr;
};

// The parameter is the value put into IsEnglish: 1 for English, 0 for German.
class StatusLanguageTest : public StatusLineTest, public ::testing::WithParamInterface<int> {};

TEST_P(StatusLanguageTest, ShowsTheNumbersOfAGameStartOverTheStripOfTheLanguage) {
    const bool english = GetParam() == 1;
    IsEnglish = static_cast<uint8_t>(GetParam());
    // Score 70 and Lives 0 are set first so that the checks after LoadStatus show it resets them
    // to 0 and 3.
    Score = 70;
    Lives = 0;
    LoadStatus();
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(Lives, 3);
    ASSERT_NE(StatusPicture, nullptr);
    ASSERT_NE(StatusFont, nullptr);
    EXPECT_EQ(StatusPicture->width, 640);
    // The two languages' strips differ in height, and the English one comes from row 58 of
    // INFO.PIX rather than row 0.
    EXPECT_EQ(StatusPicture->height, english ? 20 : 22);

    const std::vector<uint16_t> under =
        WithStrip(Screen(BackBuffer), english ? 58 : 0, english ? 20 : 22);
    ClearDirty(DirtyRects);
    DrawStatus();
    EXPECT_EQ(Read(under, 120, 5, 3), "001");
    // The level field shows LevelIndex plus one, so index 0 reads "001".
    EXPECT_EQ(Read(under, 254, 5, 3), "001");
    EXPECT_EQ(Read(under, 382, 5, 6), "000000");
    EXPECT_EQ(Read(under, 537, 5, 3), "003");
    EXPECT_TRUE(ElsewhereAs(under));  // the English strip leaves rows 20 and 21 alone
    EXPECT_TRUE(MarkedTheStrip());
}

// The player is checked at every point of the top border and down from the start, drawn first and
// then covered by DrawStatus.
TEST_P(StatusLanguageTest, ThePlayerShowsThroughTheStripOnTheTopBorderAndDownFromTheStart) {
    IsEnglish = static_cast<uint8_t>(GetParam());
    LoadStatus();
    ASSERT_NE(StatusPicture, nullptr);
    ASSERT_NE(StatusPicture->surface, nullptr);
    const int32_t x0 = PlayerX, y0 = PlayerY;
    const int32_t frame0 = FrameCount;
    EXPECT_EQ(x0, 320);
    EXPECT_EQ(y0, 1);
    // The marker at its largest, as the game frame draws it: the player, then the strip over it.
    FrameCount = 15;
    std::vector<std::pair<int32_t, int32_t>> places;
    for (int32_t x = 1; x < 639; ++x) places.emplace_back(x, 1);   // along the top border
    for (int32_t y = 2; y < 25; ++y) places.emplace_back(320, y);  // down from the start
    // Only the first hidden pixel is reported, so a failure does not print one line per pixel.
    int hidden = 0;
    for (const auto& [x, y] : places) {
        PlayerX = x;
        PlayerY = y;
        DrawPlayer();
        DrawStatus();
        // The window is rows y-3 to y+2 and columns x-3 to x+2, clipped to the screen, so at y 1
        // it starts at row 0.
        for (int32_t j = std::max(y - 3, 0); j < y + 3; ++j)
            for (int32_t i = std::max(x - 3, 0); i < std::min(x + 3, 640); ++i) {
                // Only the centre pixel is expected black; the rest of the largest marker is
                // white.
                const uint16_t expected = i == x && j == y ? 0x0000 : 0xFFFF;
                if (Pixel(BackBuffer, i, j) != expected && hidden++ == 0)
                    ADD_FAILURE() << "the player at " << x << "," << y << " is hidden at " << i
                                  << "," << j;
            }
    }
    EXPECT_EQ(hidden, 0);
    // FrameCount and the player's place are put back as they were.
    PlayerX = x0;
    PlayerY = y0;
    FrameCount = frame0;
}

// The generator turns 1 into "English" and 0 into "German".
INSTANTIATE_TEST_SUITE_P(Languages, StatusLanguageTest, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param ? "English" : "German"; });

// IsEnglish is 1 here, so the English strip is drawn.
TEST_F(StatusLineTest, NumbersFollowTheGameAndALongScoreGrowsToTheRight) {
    LoadStatus();
    Score = 1234567;
    Lives = 12;
    LevelIndex = 13;
    // 640 * 480 * 3 / 4 = 230400 pixels, which reads as "075"; LevelIndex 13 shows as "014".
    ClaimedPixels = 640 * 480 * 3 / 4;
    const std::vector<uint16_t> under = WithStrip(Screen(BackBuffer), 58, 20);
    DrawStatus();
    EXPECT_EQ(Read(under, 120, 5, 3), "075");
    EXPECT_EQ(Read(under, 254, 5, 3), "014");
    // Seven digits run from 382 to 459, one cell past the six-digit field.
    EXPECT_EQ(Read(under, 382, 5, 7), "1234567");
    EXPECT_EQ(Read(under, 537, 5, 3), "012");
}

// Codes 0x1f, 0x80 and 0xff lie outside the font, draw nothing and still advance 11 pixels. The
// seven characters therefore fill columns 100 to 176, the area the loop below puts back.
TEST_F(StatusLineTest, CodesOutsideTheFontLeaveAnEmptyCellThatStillCounts) {
    LoadStatus();
    const BitmapFont& font = *StatusFont;
    EXPECT_EQ(font.GridTop, 0);
    EXPECT_EQ(font.FirstCharacter, 0);
    EXPECT_EQ(font.Columns, 16u);
    EXPECT_EQ(font.CellWidth, 11);
    EXPECT_EQ(font.CellHeight, 14);
    EXPECT_EQ(font.Advance, 11);
    EXPECT_EQ(font.LineHeight, 14);

    const std::vector<uint16_t> before = Screen(BackBuffer);
    // The literal is split after each escape because "\x1f7" would be read as a single hex escape.
    StatusFont->DrawString(BackBuffer, 100, 200,
                           "7\x1f"
                           "7\x80"
                           "7\xff"
                           "~");
    EXPECT_EQ(Read(before, 100, 200, 7), "7 7 7 ~");
    // Nothing beyond the cells: the screen is the same once they are put back.
    std::vector<uint16_t> expected = Screen(BackBuffer);
    for (int y = 200; y < 214; ++y)
        for (int x = 100; x < 177; ++x) expected[y * 640 + x] = before[y * 640 + x];
    EXPECT_EQ(expected, before);
}

// Each font fails in a different way: a missing file, cells wider than the sheet, zero width, or a
// grid that starts too low. Drawing with any of them, onto a null surface, or with a null string
// changes nothing.
TEST_F(StatusLineTest, FontsThatCannotDrawDrawNothing) {
    const std::vector<uint16_t> before = Screen(BackBuffer);
    const int live = IDirectDrawSurface::LiveCount();
    {
        BitmapFont missing("NOFONT.PIX", 0, 32, 11, 14);
        BitmapFont wideCells("FNTS.PIX", 0, 32, 500, 14);
        BitmapFont noWidth("FNTS.PIX", 0, 32, 0, 14);
        BitmapFont belowTheSheet("FNTS.PIX", 80, 32, 11, 14);  // '0' lies past the image
        EXPECT_EQ(missing.Image, nullptr);
        EXPECT_EQ(missing.Columns, 0u);
        EXPECT_EQ(wideCells.Columns, 0u);
        EXPECT_EQ(noWidth.Columns, 0u);
        for (BitmapFont* font : {&missing, &wideCells, &noWidth, &belowTheSheet})
            font->DrawString(BackBuffer, 10, 100, "0123");
        belowTheSheet.DrawString(BackBuffer, 630, 470, "!");  // reaches past the screen
        missing.DrawString(nullptr, 0, 0, "1");
        belowTheSheet.DrawString(BackBuffer, 0, 0, nullptr);
    }
    EXPECT_EQ(Screen(BackBuffer), before);
    // The inner block has closed, so the four fonts' destructors have run; an equal count shows
    // they kept no surfaces.
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), live);
}

struct MissingCase {
    bool info, font;  // which of the two files is there
};

class StatusMissingTest : public StatusLineTest,
                          public ::testing::WithParamInterface<MissingCase> {};

// Each present file is read from the archive and written out loose using EntrySize bytes. This
// happens before the archive is removed, so LoadStatus can find only the loose files.
TEST_P(StatusMissingTest, TheGameGoesOnWithoutWhatIsMissing) {
    const MissingCase& c = GetParam();
    // Only the files of the case, as loose files; the archive goes.
    const struct {
        const char* name;
        bool there;
    } files[] = {{"INFO.PIX", c.info}, {"FNTS.PIX", c.font}};
    for (const auto& [name, there] : files) {
        if (!there) continue;
        uint8_t* bytes = ReadDataFile(name);
        ASSERT_NE(bytes, nullptr);
        FILE* file = std::fopen(name, "wb");
        std::fwrite(bytes, 1, EntrySize, file);
        std::fclose(file);
        // ReadDataFile's buffer is freed with std::free.
        std::free(bytes);
    }
    fs::remove("ONLY.ONE");

    const int live = IDirectDrawSurface::LiveCount();
    Score = 5;
    LoadStatus();
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(Lives, 3);
    const std::vector<uint16_t> before = Screen(BackBuffer);
    // Without INFO.PIX nothing is drawn under the numbers, so the plain screen is the reference.
    const std::vector<uint16_t> under = c.info ? WithStrip(before, 58, 20) : before;
    ClearDirty(DirtyRects);
    DrawStatus();
    EXPECT_TRUE(ElsewhereAs(under));
    // With a font the score still reads back; without one even the number cells stay unchanged, so
    // the whole screen must equal `under`.
    if (c.font) {
        EXPECT_EQ(Read(under, 382, 5, 6), "000000");
    } else {
        EXPECT_EQ(Screen(BackBuffer), under);
    }
    // The strip's rectangle is marked even when both files are missing.
    EXPECT_TRUE(MarkedTheStrip());
    ReleaseStatus();
    EXPECT_EQ(StatusPicture, nullptr);
    EXPECT_EQ(StatusFont, nullptr);
    // ReleaseStatus clears both pointers and frees every surface LoadStatus made.
    EXPECT_EQ(IDirectDrawSurface::LiveCount(), live);
}

// Case names join "Strip"/"NoStrip" with "Font"/"NoFont", for example "NoStripFont".
INSTANTIATE_TEST_SUITE_P(Files, StatusMissingTest,
                         ::testing::Values(MissingCase{false, true}, MissingCase{true, false},
                                           MissingCase{false, false}),
                         [](const auto& info) {
                             return std::string(info.param.info ? "Strip" : "NoStrip") +
                                    (info.param.font ? "Font" : "NoFont");
                         });

}  // namespace
