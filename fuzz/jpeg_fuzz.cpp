// JPEG decoding into a surface from any bytes: the decoder's errors come back to the loader,
// which leaves the caller's surface pointer as it was and releases everything. A picture larger
// than the screen goes into a screen-sized surface passed in (clipped to it), a smaller one into a
// new surface. The decoder does all its work either way, but the instrumented pixel code of the
// fuzz build stays small, so that the time limit catches a slow decode rather than a large picture.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "display/surface.h"
#include "image/jpeg_reader.h"
#include "platform/headless/headless.h"

namespace {

// The picture's area as the first frame header gives it (the baseline, extended, progressive and
// arithmetic frames libjpeg reads), 0 without one. A rough look: a false hit only picks the other
// kind of surface.
long FrameArea(const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 8 < size; ++i) {
        const uint8_t marker = data[i + 1];
        if (data[i] == 0xFF && (marker == 0xC0 || marker == 0xC1 || marker == 0xC2 ||
                                marker == 0xC9 || marker == 0xCA))
            return long{data[i + 5] << 8 | data[i + 6]} * long{data[i + 7] << 8 | data[i + 8]};
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Surface* screen = nullptr;
    static const bool ready = [] {
        Headless::Reset();
        return DirectDrawCreate(nullptr, &DisplayObject, nullptr) == DD_OK &&
               NewSurface(640, 480, DDSCAPS_OFFSCREENPLAIN, &screen) == DD_OK;
    }();
    if (!ready || size == 0) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;
    Surface* const passedIn = FrameArea(data, size) > 640L * 480 ? screen : nullptr;
    Surface* surface = passedIn;
    const HRESULT result = LoadJpegFile(file, &surface);
    // A surface passed in stays where it is; a new one exists only after a good load.
    if (passedIn != nullptr ? surface != passedIn : result != DD_OK && surface != nullptr)
        std::abort();
    if (passedIn == nullptr && surface != nullptr) surface->Release();
    return 0;
}
