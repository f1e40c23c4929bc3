/*
 * Sets up the full-screen display: a popup window covering the screen, the display object (reused
 * when one exists), exclusive full-screen control, the mode switch, and a primary surface with one
 * attached back buffer. Drawing goes to BackBuffer, and Present flips it to the front.
 * ShutDownDisplay undoes the set-up, restoring the mode before releasing the surfaces and the
 * object. Every failure on the way reaches the user through ShowError.
 */
#include "display/display.h"

#include "display/random.h"
#include "platform/win_api.h"

// Null until InitDisplay creates the window; other modules reach it through display.h.
HWND AppWindow = nullptr;
Surface* FrontBuffer = nullptr;
// Taken from FrontBuffer's attached chain, so it is never released on its own.
Surface* BackBuffer = nullptr;

namespace {

constexpr const char* DisplayCaption = "Direct Draw";

void ReportFailure(const char* text) {
    ShowCursor(1);  // stays visible: the program is ending
    ShowError(text, DisplayCaption);
}

// A known failure code gives its box text; any other result, DD_OK included, gives nullptr and
// set-up goes on.
const char* CooperativeLevelText(HRESULT result) {
    switch (result) {
    case DDERR_INVALIDOBJECT: return "SetCooperativeLevel failed!\nInvalid object!";
    case DDERR_HWNDALREADYSET: return "SetCooperativeLevel failed!\nAlready set HWND!";
    case DDERR_EXCLUSIVEMODEALREADYSET:
        return "SetCooperativeLevel failed!\nAlready set EXCLUSIVEMODE!";
    case DDERR_HWNDSUBCLASSED: return "SetCooperativeLevel failed!\nHWND subclassed!";
    case DDERR_OUTOFMEMORY: return "SetCooperativeLevel failed!\nOut of memory!";
    case DDERR_INVALIDPARAMS: return "SetCooperativeLevel failed!\nInvalid params!";
    default: return nullptr;  // not reported: the mode switch reports what goes wrong next
    }
}

// Every code gives a text, so any failed mode switch stops set-up; unlisted codes get the bare
// message.
const char* DisplayModeText(HRESULT result) {
    switch (result) {
    case DDERR_GENERIC: return "SetDisplayMode failed!\n1";
    case DDERR_INVALIDMODE: return "SetDisplayMode failed!\n2";
    case DDERR_INVALIDOBJECT: return "SetDisplayMode failed!\n3";
    case DDERR_INVALIDPARAMS: return "SetDisplayMode failed!\n4";
    case DDERR_LOCKEDSURFACES: return "SetDisplayMode failed!\n5";
    case DDERR_NOEXCLUSIVEMODE: return "SetDisplayMode failed!\n6";
    case DDERR_SURFACEBUSY: return "SetDisplayMode failed!\n7";
    case DDERR_UNSUPPORTED: return "SetDisplayMode failed!\n8";
    case DDERR_UNSUPPORTEDMODE: return "SetDisplayMode failed!\n9";
    case DDERR_WASSTILLDRAWING: return "SetDisplayMode failed!\n10";
    default: return "SetDisplayMode failed!";
    }
}

}  // namespace

int InitDisplay(HINSTANCE instance, const char* title, int32_t depth, int32_t width, int32_t height,
                int showCommand) {
    // Set before anything can fail, so later fills and blits read the requested size.
    ScreenWidth = width;
    ScreenHeight = height;

    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "MainWindow";
    RegisterClassA(&windowClass);
    AppWindow = CreateWindowExA(0, "MainWindow", title, WS_POPUP | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, instance, nullptr);
    ShowCursor(0);

    // A display object that already exists is kept, so only the first call creates one.
    if (DisplayObject == nullptr && DirectDrawCreate(nullptr, &DisplayObject, nullptr) != DD_OK) {
        DisplayObject = nullptr;
        ReportFailure("Cannot be initialized!");
        return 0;
    }

    const HRESULT level = DisplayObject->SetCooperativeLevel(
        AppWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT);
    if (const char* text = CooperativeLevelText(level)) {
        ReportFailure(text);
        return 0;
    }

    // Recorded before the switch, so after a failure it still holds the requested depth.
    ScreenDepth = depth;
    const HRESULT mode = DisplayObject->SetDisplayMode(
        static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<DWORD>(depth));
    if (mode != DD_OK) {
        ReportFailure(DisplayModeText(mode));
        return 0;
    }

    // A complex flipping primary with one back buffer: the pair that Present flips.
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps =
        DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    if (DisplayObject->CreateSurface(&desc, &FrontBuffer, nullptr) != DD_OK) {
        FrontBuffer = nullptr;
        ReportFailure("Cannot create Buffers!");
        return 0;
    }
    DDSCAPS backCaps{DDSCAPS_BACKBUFFER};
    FrontBuffer->GetAttachedSurface(&backCaps, &BackBuffer);

    // Clearing and flipping once shows a black screen before the window is shown.
    ClearBackBuffer(0);
    Present();

    ShowWindow(AppWindow, showCommand);
    UpdateWindow(AppWindow);

    // In 16-bit modes a green mask of 0x03E0 means the 5-5-5 layout, anything else 5-6-5;
    // GreenBits then chooses the colour arithmetic.
    if (ScreenDepth == 16) {
        DDPIXELFORMAT format{};
        format.dwSize = sizeof format;
        BackBuffer->GetPixelFormat(&format);
        GreenBits = format.dwGBitMask == 0x03E0 ? 5 : 6;
    }

    // Seeded from the millisecond clock, so each run draws differently.
    SeedRandom(timeGetTime());
    return 1;
}

void Present() {
    // A flip that keeps failing is given up in the end, like every other retry on surfaces.
    for (int attempt = 0; attempt < MaxSurfaceRetries; ++attempt) {
        const HRESULT result = FrontBuffer->Flip(nullptr, DDFLIP_WAIT);
        if (result == DD_OK) return;
        // A lost surface is restored and the flip tried again; other errors only retry until the
        // limit.
        if (result == DDERR_SURFACELOST) FrontBuffer->Restore();
    }
}

void ClearBackBuffer(uint16_t value) {
    FillSurfaceRect(BackBuffer, 0, 0, ScreenWidth, ScreenHeight, value);
}

void ShutDownDisplay() {
    // The mode is restored first, while the exclusive level still holds.
    if (DisplayObject) DisplayObject->RestoreDisplayMode();
    if (FrontBuffer) {
        FrontBuffer->Release();  // the back buffer goes with it
        FrontBuffer = nullptr;
        BackBuffer = nullptr;
    }
    if (DisplayObject) {
        // Normal cooperation is set again before the object is released.
        DisplayObject->SetCooperativeLevel(AppWindow, DDSCL_NORMAL);
        DisplayObject->Release();
        DisplayObject = nullptr;
    }
}

void ShowError(const char* text, const char* caption) {
    ShowCursor(1);
    // Flipping to the GDI surface makes the box visible over the full-screen display; the cursor
    // shows only while the box waits.
    if (DisplayObject) DisplayObject->FlipToGDISurface();
    MessageBoxA(AppWindow, text, caption, MB_ICONEXCLAMATION);
    ShowCursor(0);
}
