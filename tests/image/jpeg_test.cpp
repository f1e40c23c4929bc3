// JPEG pictures against files written by libjpeg's own cjpeg and decoded by its djpeg: colour,
// grey and progressive files, an archive entry, a second picture into the first one's surface,
// files the decoder cannot read, and files padded with empty scans.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "image/image_loader.h"
#include "image/jpeg_reader.h"
#include "picture_test_support.h"

namespace {

using namespace picture_test;

long OpenFiles() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator{});
}

// The file with copies of its first scan header (the SOS segment: marker, length and fields, no
// data) in front of its end marker.
std::vector<uint8_t> RepeatFirstScanHeader(std::vector<uint8_t> jpeg, int copies) {
    const auto segment = [&](size_t at) { return 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]); };
    size_t sos = 2;  // after the start marker, from segment to segment
    while (sos + 3 < jpeg.size() && jpeg[sos + 1] != 0xDA) sos += segment(sos);
    if (sos + 3 >= jpeg.size()) return {};
    const std::vector<uint8_t> header(jpeg.begin() + static_cast<long>(sos),
                                      jpeg.begin() + static_cast<long>(sos + segment(sos)));
    jpeg.resize(jpeg.size() - 2);
    for (int i = 0; i < copies; ++i) jpeg.insert(jpeg.end(), header.begin(), header.end());
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

class JpegTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        if (!HaveTool("cjpeg") || !HaveTool("djpeg") || !HaveTool("convert"))
            GTEST_SKIP() << "cjpeg, djpeg or ImageMagick's convert is not installed";
    }
    // A picture of the given size with smooth colour changes and sharp edges, as a PPM file.
    void MakeSource(const std::string& ppm, int width, int height) {
        ASSERT_TRUE(Shell("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                          " gradient:red-blue -fill yellow -draw 'circle 20,20 30,12' "
                          "-fill black -draw 'rectangle 2,30 12,40' " +
                          ppm));
    }
    // The RGB triples djpeg decodes from the file: what the loader must show.
    std::vector<uint16_t> Decoded(const std::string& jpeg) {
        const std::string out = jpeg + ".ppm";
        EXPECT_TRUE(Shell("djpeg -ppm -outfile " + out + " " + jpeg));
        return Expected16(ToolRgb(out));
    }
};

TEST_F(JpegTest, ColourGreyAndProgressiveFilesDecodeAsDjpegDoes) {
    MakeSource("source.ppm", 64, 48);
    ASSERT_TRUE(Shell("cjpeg -quality 85 -outfile COLOUR.JPG source.ppm"));
    ASSERT_TRUE(Shell("cjpeg -grayscale -outfile GREY.JPG source.ppm"));
    ASSERT_TRUE(Shell("cjpeg -progressive -outfile PROGRESS.JPG source.ppm"));
    ASSERT_TRUE(Shell("cjpeg -grayscale -progressive -outfile GREYPROG.JPG source.ppm"));
    for (const char* name : {"colour.jpg", "GREY.JPG", "Progress.Jpg", "greyprog.JPG"}) {
        for (int bits : {6, 5}) {
            GreenBits = bits;
            Surface*& surface = Slot();
            EXPECT_EQ(LoadImageFile(name, &surface, nullptr), ImageLoaded);
            ASSERT_NE(surface, nullptr) << name;
            EXPECT_EQ(SurfaceWidth(surface), 64u);
            EXPECT_EQ(SurfaceHeight(surface), 48u);
            std::string upper = name;
            for (char& c : upper) c = static_cast<char>(std::toupper(c));
            EXPECT_EQ(SurfacePixels(surface, 64, 48), Decoded(upper)) << name << " " << bits;
        }
    }
}

TEST_F(JpegTest, EntryOfDataOneDecodesLikeTheLooseFile) {
    MakeSource("source.ppm", 64, 48);
    ASSERT_TRUE(Shell("cjpeg -outfile FELD3.JPG source.ppm"));
    const std::vector<uint16_t> expected = Decoded("FELD3.JPG");
    const std::vector<uint8_t> jpeg = ReadBytes("FELD3.JPG");
    std::string error;
    // Other entries before and after it: the decoder starts at the entry and stops at its end.
    ASSERT_TRUE(WriteArchiveFile("DATA.ONE",
                                 {{"FIRST.PIX", std::vector<uint8_t>(333, 0x55)},
                                  {"FELD3.JPG", jpeg},
                                  {"LAST.PIX", std::vector<uint8_t>(4000, 0xD9)}},
                                 &error))
        << error;
    std::filesystem::remove("FELD3.JPG");
    Surface*& surface = Slot();
    EXPECT_EQ(LoadImageFile("feld3.jpg", &surface, nullptr), ImageLoaded);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(SurfacePixels(surface, 64, 48), expected);
}

TEST_F(JpegTest, SecondPictureOverwritesTheFirstFromTheCorner) {
    MakeSource("big.ppm", 64, 48);
    ASSERT_TRUE(Shell("convert -size 16x8 xc:green small.ppm"));
    ASSERT_TRUE(Shell("cjpeg -outfile BIG.JPG big.ppm"));
    ASSERT_TRUE(Shell("cjpeg -outfile SMALL.JPG small.ppm"));
    Surface*& surface = Slot();
    LoadImageFile("BIG.JPG", &surface, nullptr);
    ASSERT_NE(surface, nullptr);
    Surface* const first = surface;
    LoadImageFile("SMALL.JPG", &surface, nullptr);
    EXPECT_EQ(surface, first);
    std::vector<uint16_t> expected = Decoded("BIG.JPG");
    const std::vector<uint16_t> small = Decoded("SMALL.JPG");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) expected[y * 64 + x] = small[y * 16 + x];
    EXPECT_EQ(SurfacePixels(surface, 64, 48), expected);

    // A picture larger than the surface passed in is clipped to it.
    Surface*& tiny = Slot();
    ASSERT_EQ(NewSurface(16, 8, DDSCAPS_OFFSCREENPLAIN, &tiny), DD_OK);
    LoadImageFile("BIG.JPG", &tiny, nullptr);
    const std::vector<uint16_t> big = Decoded("BIG.JPG");
    const std::vector<uint16_t> got = SurfacePixels(tiny, 16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(got[y * 16 + x], big[y * 64 + x]);
}

TEST_F(JpegTest, UndecodableFilesLeaveThePointerAsItWas) {
    MakeSource("source.ppm", 64, 48);
    ASSERT_TRUE(Shell("cjpeg -outfile GOOD.JPG source.ppm"));
    const std::vector<uint8_t> good = ReadBytes("GOOD.JPG");
    std::vector<uint8_t> garbage(good.begin(), good.begin() + 2);
    garbage.resize(500, 0x17);
    std::vector<uint8_t> noImage(good.begin(), good.begin() + 20);
    std::vector<uint8_t> huge = good;
    // The frame header's height and width (after the SOF0 marker 0xFFC0 and 3 bytes).
    for (size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
            break;
        }
    const std::vector<uint8_t> cases[] = {{}, garbage, noImage, huge, {'h', 'e', 'l', 'l', 'o'}};
    const long filesBefore = OpenFiles();
    for (const auto& bytes : cases) {
        WriteBytes("BAD.JPG", bytes);
        Surface*& fresh = Slot();
        EXPECT_EQ(LoadImageFile("BAD.JPG", &fresh, nullptr), ImageLoaded);  // always 1
        EXPECT_EQ(fresh, nullptr);
    }
    // Every failed decode closed its file.
    EXPECT_EQ(OpenFiles(), filesBefore);
    // A missing file: no surface either.
    Surface*& missing = Slot();
    EXPECT_EQ(LoadImageFile("NOWHERE.JPG", &missing, nullptr), ImageLoaded);
    EXPECT_EQ(missing, nullptr);

    // A file cut short decodes with a warning: the picture still appears, its lost rows grey.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3));
    WriteBytes("CUT.JPG", cut);
    Surface*& partial = Slot();
    LoadImageFile("CUT.JPG", &partial, nullptr);
    EXPECT_NE(partial, nullptr);
}

TEST_F(JpegTest, RefusedSurfaceOrLockDrawsNothing) {
    MakeSource("source.ppm", 64, 48);
    ASSERT_TRUE(Shell("cjpeg -outfile GOOD.JPG source.ppm"));
    // A lost surface refuses its lock: the file is closed all the same.
    const long filesBefore = OpenFiles();
    Surface*& lost = Slot();
    ASSERT_EQ(NewSurface(64, 48, DDSCAPS_OFFSCREENPLAIN, &lost), DD_OK);
    FillSurfaceRect(lost, 0, 0, 64, 48, 0x1234);
    lost->SetLost(true, true);
    EXPECT_NE(LoadJpeg("GOOD.JPG", &lost), DD_OK);
    EXPECT_EQ(OpenFiles(), filesBefore);
    lost->SetLost(false, false);
    EXPECT_EQ(SurfacePixels(lost, 1, 1), std::vector<uint16_t>{0x1234});
    // Without DirectDraw no surface can be made in either placement.
    DisplayObject->Release();
    DisplayObject = nullptr;
    Surface*& none = Slot();
    EXPECT_NE(LoadJpeg("GOOD.JPG", &none), DD_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(OpenFiles(), filesBefore);
}

// A picture of one colour, side × side, as a PGM file (grey) or a PPM file (colour).
void WriteFlatPicture(const std::string& path, int side, bool colour) {
    const std::string header =
        (colour ? "P6\n" : "P5\n") + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    std::vector<uint8_t> row;
    for (int x = 0; x < side; ++x)
        row.insert(row.end(), colour ? std::initializer_list<uint8_t>{200, 130, 60}
                                     : std::initializer_list<uint8_t>{128});
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (int y = 0; y < side; ++y) bytes.insert(bytes.end(), row.begin(), row.end());
    WriteBytes(path, bytes);
}

// Every scan runs over all the blocks of its components however empty it is, so copies of the
// first scan header multiply the time a picture takes. A few hundred of them on a small picture,
// or a hundred on a large one, only earn quiet warnings and the picture shows; thousands, or
// hundreds that run a large picture's three components over and over, are refused like any broken
// file, with no surface made and the file closed.
TEST_F(JpegTest, PicturesWithTooManyScansAreRefused) {
    MakeSource("small.ppm", 64, 48);
    WriteFlatPicture("grey.pgm", 4096, false);
    WriteFlatPicture("colour.ppm", 4096, true);
    ASSERT_TRUE(Shell("cjpeg -grayscale -progressive -outfile SMALL.JPG small.ppm"));
    ASSERT_TRUE(Shell("cjpeg -grayscale -progressive -outfile GREY.JPG grey.pgm"));
    // Full-size colour components: the first scan covers all three.
    ASSERT_TRUE(Shell("cjpeg -progressive -sample 1x1 -outfile COLOUR.JPG colour.ppm"));
    const struct {
        const char* file;
        int copies;
        bool shown;
    } cases[] = {{"SMALL.JPG", 400, true},
                 {"SMALL.JPG", 3000, false},
                 {"GREY.JPG", 100, true},
                 {"GREY.JPG", 3000, false},
                 {"COLOUR.JPG", 300, false}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> padded = RepeatFirstScanHeader(ReadBytes(c.file), c.copies);
        ASSERT_FALSE(padded.empty()) << c.file;
        WriteBytes("SCANS.JPG", padded);
        const long filesBefore = OpenFiles();
        const int surfacesBefore = IDirectDrawSurface::LiveCount();
        Surface*& surface = Slot();
        EXPECT_EQ(LoadImageFile("SCANS.JPG", &surface, nullptr), ImageLoaded);
        EXPECT_EQ(surface != nullptr, c.shown) << c.file << " " << c.copies;
        EXPECT_EQ(IDirectDrawSurface::LiveCount(), surfacesBefore + (c.shown ? 1 : 0));
        EXPECT_EQ(OpenFiles(), filesBefore);
    }
}

TEST(ConvertRgbRowTest, BothPixelLayouts) {
    const uint8_t row[] = {255, 255, 255, 7, 3, 7, 255, 0, 0, 0, 255, 0};
    const struct {
        int bits;
        std::vector<uint16_t> pixels;
    } cases[] = {{6, {0xFFFF, 0, 0xF800, 0x07E0}}, {5, {0x7FFF, 0, 0x7C00, 0x03E0}}};
    for (const auto& c : cases) {
        GreenBits = c.bits;
        std::vector<uint16_t> out(8, 0xAAAA);
        ConvertRgbRow(reinterpret_cast<uint8_t*>(out.data()), row, 1, 8, 4);
        EXPECT_EQ(std::vector<uint16_t>(out.begin() + 4, out.end()), c.pixels);
        EXPECT_EQ(out[0], 0xAAAA);
    }
    GreenBits = 6;
}

}  // namespace
