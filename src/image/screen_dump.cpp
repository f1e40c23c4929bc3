/*
 * Copies a screen-sized surface into a cleared 16-bit buffer and writes it as a picture file
 * chosen by the name's extension. WriteNewScreenDump grabs the pixels, picks BMP, PCX, PIX or raw
 * bytes from the first name, reduces to palette indices for PCX and PIX, and hands the writer to
 * WriteNewFile, which picks the free name. WriteScreenDump upper-cases one name and offers only
 * that one.
 */
#include "image/screen_dump.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "image/pix_format.h"
#include "platform/files.h"

HRESULT GrabSurface(Surface* surface, uint16_t* buffer, int32_t width, int32_t height) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    const HRESULT result = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (result != DD_OK) return result;
    // A surface smaller than asked for gives what it has.
    const auto rows = std::min<int64_t>(height, desc.dwHeight);
    const auto columns = std::min<int64_t>(width, desc.dwWidth);
    const auto* bits = static_cast<const uint8_t*>(desc.lpSurface);
    for (int64_t y = 0; y < rows; ++y)
        std::memcpy(buffer + y * width, bits + y * desc.lPitch, static_cast<size_t>(columns) * 2);
    return surface->Unlock(nullptr);
}

int WriteNewScreenDump(const std::function<std::string(int)>& name, Surface* source,
                       const Palette* palette, std::string* written) {
    if (written != nullptr) written->clear();
    const std::string first = name(0);
    if (first.empty() || first.size() >= DumpNameBuffer || source == nullptr) return EINVAL;
    if (ScreenWidth <= 0 || ScreenHeight <= 0) return EINVAL;
    const size_t count = static_cast<size_t>(ScreenWidth) * static_cast<size_t>(ScreenHeight);
    // Cleared, so that a refused lock writes a black picture rather than stale memory.
    std::vector<uint16_t> grab(count + static_cast<size_t>(ScreenWidth), 0);
    GrabSurface(source, grab.data(), ScreenWidth, ScreenHeight);

    // The format follows the first name; the names are the caller's, in upper case.
    const bool pcx = first.find(".PCX") != std::string::npos;
    // A name containing both ".PCX" and ".BMP" is written as PCX, since pcx is tested first.
    const bool bmp = !pcx && first.find(".BMP") != std::string::npos;
    const bool pix = !pcx && !bmp && first.find(".PIX") != std::string::npos;
    auto write = [&](FILE* file) {
        if (bmp) return WriteBmp(file, grab.data());
        if (pcx || pix) {
            // Without a palette, each pixel is reduced to the 6 × 7 × 6 colour cube, and that
            // palette goes into the file.
            const Palette used = palette != nullptr ? *palette : ColourCubePalette();
            std::vector<uint8_t> indices(count);
            ReduceToPalette(grab.data(), count, used, indices.data());
            if (pcx) return WritePcx(file, indices.data(), used);
            return WritePix(file, indices.data(), ScreenWidth, ScreenHeight, used);
        }
        // The pixels as they are in memory, little-endian.
        std::vector<uint8_t> raw(count * 2);
        // Each pixel becomes two bytes, low byte first, whatever the machine's own order: 0x1234
        // gives 0x34, then 0x12.
        for (size_t i = 0; i < count; ++i) {
            raw[2 * i] = static_cast<uint8_t>(grab[i]);
            raw[2 * i + 1] = static_cast<uint8_t>(grab[i] >> 8);
        }
        return std::fwrite(raw.data(), 1, raw.size(), file) == raw.size();
    };
    return WriteNewFile(name, write, written);
}

int WriteScreenDump(const char* name, Surface* source, const Palette* palette) {
    if (name == nullptr || std::strlen(name) >= DumpNameBuffer) return 1;
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Every name after name(0) is empty, so only the upper-case name itself is tried.
    WriteNewScreenDump([&](int i) { return i == 0 ? upper : std::string(); }, source, palette,
                       nullptr);
    return 1;
}
