/*
 * Draws the program's icon from scratch at each requested size and writes it as RGBA PNG files.
 * MakeIcon paints a night gradient, fills an L-shaped claimed area with an area-averaged crop of
 * the level picture, then adds the border, the trail and the player's glow. It hands back a
 * rounded-square coverage mask that becomes the PNG's alpha. MakeMaskableIcon places a smaller
 * MakeIcon on an opaque black square. WriteIcons and WriteWebIcons create the folders, render each
 * size, and stop at the first failed write, setting the problem text.
 */
#include "desktop_icon.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "pictures.h"

namespace {

// The square of the level picture that the claimed ground shows: smaller for the small icons, so
// that a few panes of glass still read as panes.
constexpr int CropLeft = 80;
// Size 16 gives 128, raised to 160; 32 gives 256; 64 gives 512, lowered to 480, so every size from
// 60 up shows the same 480-pixel square.
int CropSize(int size) { return std::clamp(size * 8, 160, 480); }

// The mean of the source pixels under each target pixel: no shimmer at 16 pixels.
Colour AreaSample(const Image& source, float x0, float y0, float x1, float y1) {
    Colour sum;
    int count = 0;
    // Each axis covers at least one source pixel even when the span is under one, so count is
    // never zero. Pixels past the picture's edge repeat its edge pixel. At size 16 the scale is
    // 10, so each icon pixel averages a 10 x 10 block.
    for (int y = static_cast<int>(y0); y < std::max(static_cast<int>(y0) + 1, static_cast<int>(y1));
         ++y)
        for (int x = static_cast<int>(x0);
             x < std::max(static_cast<int>(x0) + 1, static_cast<int>(x1)); ++x) {
            sum = sum + source.At(std::clamp(x, 0, source.width - 1),
                                  std::clamp(y, 0, source.height - 1));
            ++count;
        }
    return sum * (1.0f / static_cast<float>(count));
}

bool WritePng(const std::string& path, const Image& image, const Mask& coverage) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // From here on libpng jumps back to this point on any error, so this branch is also the
    // cleanup for a failed write.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The bytes are indexed as three per pixel, row after row. Each output row interleaves them
    // with an alpha byte taken from the coverage, clamped to 0..1 and rounded: coverage 0.5 gives
    // 128.
    const std::vector<uint8_t> rgb = ToRgb8(image);
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const size_t from = (static_cast<size_t>(y) * image.width + x) * 3;
            std::copy_n(&rgb[from], 3, &row[static_cast<size_t>(x) * 4]);
            const float alpha = std::clamp(coverage.Get(x, y), 0.0f, 1.0f);
            row[static_cast<size_t>(x) * 4 + 3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // The fclose result counts, so a failed final flush is reported as a failed write.
    return std::fclose(out) == 0;
}

}  // namespace

Image MakeIcon(int size, Mask* coverage) {
    // Built on the first call and shared by every size drawn afterwards.
    static const Image glass = MakeLevelPicture(3);
    const float s = static_cast<float>(size);
    const float unit = s / 16.0f;  // one pixel of the smallest icon
    Image icon(size, size);
    FillVertical(icon, Hex(0x0A0826), Hex(0x1E1248));

    // Claimed: everything but the open corner at the top right, showing the level's glass.
    const float edgeX = std::round(s * 0.40f), edgeY = std::round(s * 0.56f);
    // The open corner is the rectangle right of edgeX and above edgeY. At size 16, edgeX =
    // round(6.4) = 6 and edgeY = round(8.96) = 9.
    const Mask claimed = PolygonMask({0, 0, edgeX, 0, edgeX, edgeY, s, edgeY, s, s, 0, s});
    // Converts icon pixels to picture pixels: 160 / 16 = 10 at size 16.
    const float scale = static_cast<float>(CropSize(size)) / s;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float cover = claimed.Get(x, y);
            // Pixels outside the polygon keep the gradient. Partly covered pixels blend the
            // picture over it by their coverage, which softens the edge.
            if (cover <= 0.0f) continue;
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const Colour picture = AreaSample(glass, CropLeft + fx * scale, fy * scale,
                                              CropLeft + (fx + 1) * scale, (fy + 1) * scale);
            icon.At(x, y) = Mix(icon.At(x, y), picture, cover);
        }
    // The blue border line along the claimed ground, as in a game.
    const float line = std::max(1.0f, unit);
    PaintMask(icon, LineMask(edgeX, 0, edgeX, edgeY, line), Hex(0x3C5CFF));
    PaintMask(icon, LineMask(edgeX, edgeY, s, edgeY, line), Hex(0x3C5CFF));

    // The trail from the border into the open corner, and the player at its end.
    const float trailX = std::round(s * 0.68f) + 0.5f, turnY = std::round(s * 0.26f) + 0.5f;
    const float endX = std::round(s * 0.84f) + 0.5f;
    const float trail = std::max(1.0f, unit * 0.75f);
    PaintMask(icon, LineMask(trailX, edgeY, trailX, turnY, trail), Hex(0xF4F4FF));
    PaintMask(icon, LineMask(trailX, turnY, endX, turnY, trail), Hex(0xF4F4FF));
    AddGlow(icon, endX, turnY, unit * 1.6f, Hex(0xFF9A40), 1.2f);
    PaintMask(icon, DiscMask(endX, turnY, std::max(0.8f, unit * 0.9f)), Hex(0xFFF0C0));

    *coverage = RoundedRectMask(0, 0, size, size, s * 0.14f);
    return icon;
}

Image MakeMaskableIcon(int size) {
    // The rounded square at 60 % of the side: even its corners lie inside the safe zone, the
    // circle of 80 % that every launcher's mask keeps; the rest is the page's own black.
    const int inner = static_cast<int>(std::lround(size * 0.6));
    // At size 192: inner = lround(115.2) = 115, at = 77 / 2 = 38, so the icon spans pixels 38 to
    // 152.
    const int at = (size - inner) / 2;
    Mask coverage;
    const Image icon = MakeIcon(inner, &coverage);
    Image maskable(size, size);
    // Both ends are black, so this is a flat black fill.
    FillVertical(maskable, Hex(0x000000), Hex(0x000000));
    for (int y = 0; y < inner; ++y)
        for (int x = 0; x < inner; ++x)
            maskable.At(at + x, at + y) =
                Mix(maskable.At(at + x, at + y), icon.At(x, y), coverage.Get(x, y));
    return maskable;
}

bool WriteIcons(const std::string& folder, std::string* problem) {
    for (const int size : IconSizes) {
        const std::string dir =
            folder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        Mask coverage;
        const Image icon = MakeIcon(size, &coverage);
        // The directory error is checked only after drawing. A failure ends the loop, and the
        // sizes already written stay on disk.
        if (error || !WritePng(dir + "/trazo.png", icon, coverage)) {
            *problem = "cannot write " + dir + "/trazo.png";
            return false;
        }
    }
    return true;
}

bool WriteWebIcons(const std::string& folder, std::string* problem) {
    std::error_code error;
    // One directory for all sizes. Its error surfaces at the first size's check, before any file
    // is written.
    std::filesystem::create_directories(folder, error);
    for (const int size : WebIconSizes) {
        const std::string path = folder + "/icon-" + std::to_string(size) + ".png";
        Mask coverage;
        const Image icon = MakeIcon(size, &coverage);
        if (error || !WritePng(path, icon, coverage)) {
            *problem = "cannot write " + path;
            return false;
        }
        const std::string maskablePath =
            folder + "/icon-maskable-" + std::to_string(size) + ".png";
        Mask opaque(size, size);
        // The maskable file is fully opaque: alpha 255 on every pixel.
        std::fill(opaque.values.begin(), opaque.values.end(), 1.0f);
        if (!WritePng(maskablePath, MakeMaskableIcon(size), opaque)) {
            *problem = "cannot write " + maskablePath;
            return false;
        }
    }
    return true;
}
