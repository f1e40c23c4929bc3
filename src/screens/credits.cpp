#include "screens/credits.h"

#include "audio/effects.h"
#include "display/display.h"
#include "image/image_loader.h"
#include "platform/win_api.h"
#include "screens/screen.h"
#include "screens/title.h"

Surface* LogoSurface = nullptr;
Surface* MakersSurface = nullptr;

namespace {

void ReleaseSurface(Surface*& surface) {
    if (surface != nullptr) surface->Release();
    surface = nullptr;
}

// The logo on the back buffer, presented; black if there is none.
void ShowLogo() {
    ClearBackBuffer(0);
    if (LogoSurface != nullptr) BlitScreen(BackBuffer, LogoSurface);
    Present();
}

// One column of the makers picture straight onto the visible buffer, at the reveal's pace.
void RevealColumn(int32_t x, DWORD& last) {
    while (timeGetTime() - last < RevealColumnInterval) {
    }
    last = timeGetTime();
    if (MakersSurface != nullptr)
        BlitRectKeyed(FrontBuffer, x, 0, RECT{x, 0, x + 1, ScreenHeight}, MakersSurface);
}

}  // namespace

void ShowCredits() {
    LogoSurface = nullptr;
    LoadImageFile("VTLOGO.JPG", &LogoSurface, nullptr);
    ShowLogo();
    RevealCredits();
    SetPadBIsEscape(true);
    StateProc = CreditsProc;
}

void RevealCredits() {
    MakersSurface = nullptr;
    LoadImageFile(IsEnglish ? "EMAKERS.PIX" : "MAKERS.PIX", &MakersSurface, nullptr);
    if (MakersSurface != nullptr) SetSourceKey(MakersSurface, 0);
    ShowLogo();  // now on both buffers

    // Even columns from the left, then odd columns from the right.
    DWORD last = timeGetTime();
    for (int32_t x = 0; x < ScreenWidth; x += 2) RevealColumn(x, last);
    last = timeGetTime();
    for (int32_t x = ScreenWidth - 1; x >= 0; x -= 2) RevealColumn(x, last);

    // The finished screen on both buffers; the logo surface keeps it too.
    if (LogoSurface != nullptr) BlitScreen(LogoSurface, FrontBuffer);
    BlitScreen(BackBuffer, FrontBuffer);
    Present();
}

void CreditsProc() {
    if (!AnyKeyDown({VK_ESCAPE, VK_RETURN, VK_SPACE})) return;
    WaitForKeysUp({VK_ESCAPE, VK_RETURN, VK_SPACE});
    PlayClick();
    ShowPicture(MenuPicture2);
    SetPadBIsEscape(false);
    StateProc = MenuCreditsProc;
    ReleaseSurface(LogoSurface);
    ReleaseSurface(MakersSurface);
}
