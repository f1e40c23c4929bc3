#include "screens/slideshow.h"

#include <cstdio>

#include "audio/music.h"
#include "display/display.h"
#include "image/image_loader.h"
#include "platform/win_api.h"
#include "screens/screen.h"

Surface* SlideSurface = nullptr;
int32_t SlideNumber = 0;

namespace {

// The slide on the back buffer over black, clipped to the screen, and presented.
void ShowSlide() {
    ClearBackBuffer(0);
    if (SlideSurface != nullptr) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        if (SlideSurface->GetSurfaceDesc(&desc) == DD_OK)
            BlitRect(BackBuffer, 0, 0,
                     RECT{0, 0, static_cast<LONG>(desc.dwWidth), static_cast<LONG>(desc.dwHeight)},
                     SlideSurface);
    }
    Present();
}

}  // namespace

void StartExitSlideshow() {
    PlayExitMusic();
    SlideNumber = 2;
    SlideSurface = nullptr;
    LoadImageFile("FELD2.JPG", &SlideSurface, nullptr);
    ShowSlide();
    StateProc = SlideshowProc;
}

void SlideshowProc() {
    if (!AnyKeyDown({VK_ESCAPE, VK_RETURN, VK_SPACE})) return;
    // Black on both buffers while the next picture is decoded.
    ClearBackBuffer(0);
    Present();
    ClearBackBuffer(0);
    Present();
    if (SlideNumber >= LastSlide) {
        if (SlideSurface != nullptr) SlideSurface->Release();
        SlideSurface = nullptr;
        StateProc = nullptr;
    } else {
        const int32_t previous = SlideNumber;
        SlideNumber += 2;
        char name[32];
        if (previous >= 10)
            std::snprintf(name, sizeof name, "WERBUNG.JPG");
        else
            std::snprintf(name, sizeof name, "FELD%d.JPG", static_cast<int>(SlideNumber));
        // Into the first picture's surface, clipped to it; the first load makes one if needed.
        LoadImageFile(name, &SlideSurface, nullptr);
        ShowSlide();
    }
    WaitForKeysUp({VK_ESCAPE, VK_RETURN, VK_SPACE});
}
