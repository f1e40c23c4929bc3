// The SDL back end: one full-screen window showing the 640 x 480 front buffer (Alt+Enter makes it a
// resizable window and back), SDL's events turned into the program's few messages, our own key
// table with the game controllers' buttons in it, the clock and message boxes.
//
// The front buffer is shown lazily, on the program's own thread: whenever the program calls into
// the platform (to peek a message, poll a key or read the clock) and the front buffer has changed
// since it was last shown, it is shown again, at most once a display refresh, and always before
// the loop rests. Screens that draw straight into the front buffer for a second without returning
// therefore stay visible, and a present never waits for the display's vertical blank, so it never
// stretches the program's timing. Only the rows that differ from what was shown last are converted
// again, and a front buffer drawn over with what it already showed is not presented at all.
//
// The loop rests as the shared part of the platform asks (platform/resting.h), the way of its
// target (platform/desktop, platform/web; sdl_target.h), which also makes the window and shows
// the picture.
#include <SDL.h>

#include <array>
#include <algorithm>
#include <functional>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/audio_backend.h"
#include "platform/backend.h"
#include "platform/display/ddraw.h"
#include "platform/start_options.h"
#include "platform/sdl/cp1252.h"
#include "platform/resting.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_target.h"
#include "platform/win_api.h"

namespace {

struct State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    IDirectDrawSurface* front = nullptr;
    bool frontDirty = false;
    Uint64 lastPresent = 0;  // performance-counter ticks
    Uint64 presentInterval = 0;
    bool everActive = false;
    bool active = false;
    std::array<bool, 256> keys{};
    // Keys held since they were pressed as Alt+Enter: the window's until they are let go, Alt or no
    // Alt, so that their auto-repeat never reaches the game as Enter.
    std::array<bool, SDL_NUM_SCANCODES> chordKeys{};
    // The front buffer as the window last showed it, to find the rows drawn anew since.
    std::vector<uint16_t> shown;
    bool shownWhole = false;  // the texture holds all of it
    bool repaint = false;     // the window needs the picture again (exposed, resized)
    bool sdlStarted = false;
    bool videoUsable = false;
    bool quitAsked = false;  // the window closed, SIGTERM or SIGINT
};

State S;

// How often, and how far apart, an X display that SDL could not open is tried again.
constexpr int DisplayRetries = 5;
constexpr auto DisplayRetryPause = std::chrono::milliseconds(200);

bool IsInvisibleDriver(const char* driver) {
    return driver != nullptr &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The player sees only the game's own box; why SDL refused goes to whoever started the game.
void ReportSdlError(const char* what) {
    std::fprintf(stderr, "trazo: %s: %s\n", what, SDL_GetError());
}

}  // namespace

void SdlBackend::EnsureSdl() {
    if (S.sdlStarted) return;
    S.sdlStarted = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL drops a controller's input while no window has the keyboard focus, and without a window
    // manager nobody may ever give ours the focus. The game polls only while it is active anyway.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SdlTarget::SetHints();
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ReportSdlError("no video");
        return;
    }
    SdlTarget::VideoStarted();
    // With no display to reach, SDL falls back to drivers that show nothing: the game would run
    // unseen for ever. Only someone who asks for such a driver by name (the tests) gets it.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool chosenBySdl = asked == nullptr || *asked == '\0';
    const char* display = std::getenv("DISPLAY");
    // SDL takes "offscreen" whenever it cannot open the X display at that moment, also a live
    // one: while the server resets after its last client left, or while all its client slots are
    // taken. A moment later it may open: the X display is tried again a few times.
    for (int retry = 0; retry < DisplayRetries && chosenBySdl && display != nullptr &&
                        *display != '\0' && IsInvisibleDriver(SDL_GetCurrentVideoDriver());
         ++retry) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::this_thread::sleep_for(DisplayRetryPause);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        const bool opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (!opened && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            ReportSdlError("no video");
            return;
        }
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsInvisibleDriver(driver) && chosenBySdl) {
        if (display != nullptr && *display != '\0')
            std::fprintf(stderr,
                         "trazo: no display to show the game on (the X display %s cannot be "
                         "opened, SDL offers only \"%s\")\n",
                         display, driver);
        else
            std::fprintf(stderr, "trazo: no display to show the game on (SDL offers only \"%s\")\n",
                         driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    S.videoUsable = true;
    StartGamepads();
}

bool SdlBackend::ShowChangedRows(const std::function<void(int, int, int, int)>& show) {
    const int width = S.front->Width();
    const int height = S.front->Height();
    const int stride = S.front->Pitch() / 2;
    const auto* pixels = static_cast<const uint16_t*>(S.front->Pixels());
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!S.shownWhole || S.shown.size() != size) {
        S.shown.resize(size);
        for (int y = 0; y < height; ++y)
            std::memcpy(&S.shown[static_cast<size_t>(y) * width], pixels + y * stride,
                        static_cast<size_t>(width) * 2);
        S.shownWhole = true;
        show(0, 0, width, height);
        return true;
    }
    bool any = false;
    int top = -1, left = width, right = 0;
    const auto flush = [&](int bottom) {
        if (top < 0) return;
        show(left, top, right - left, bottom - top);
        top = -1;
        left = width;
        right = 0;
        any = true;
    };
    for (int y = 0; y < height; ++y) {
        const uint16_t* row = pixels + y * stride;
        uint16_t* was = &S.shown[static_cast<size_t>(y) * width];
        if (std::memcmp(row, was, static_cast<size_t>(width) * 2) == 0) {
            flush(y);
            continue;
        }
        int first = 0, last = width;
        while (row[first] == was[first]) ++first;
        while (row[last - 1] == was[last - 1]) --last;
        std::memcpy(was + first, row + first, static_cast<size_t>(last - first) * 2);
        if (top < 0) top = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    flush(height);
    return any;
}

void SdlBackend::ForgetShown() { S.shownWhole = false; }

namespace {

void ShowFront() {
    S.frontDirty = false;
    S.lastPresent = SDL_GetPerformanceCounter();
    if (S.renderer == nullptr) return;
    const auto* pixels = S.front ? static_cast<const uint16_t*>(S.front->Pixels()) : nullptr;
    const int pitch = S.front ? S.front->Pitch() : 0;
    SdlTarget::Present(S.renderer, S.texture, pixels, pitch, &S.repaint);
}

void ShowFrontIfDue() {
    if (!S.frontDirty) return;
    if (SDL_GetPerformanceCounter() - S.lastPresent < S.presentInterval) return;
    ShowFront();
}

void SetActive(bool active) {
    if (active == S.active) return;
    S.active = active;
    if (active) S.everActive = true;
    PostToQueue(MSG{MainWindow(), WM_ACTIVATEAPP, active ? 1u : 0u, 0});
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
        // Without a window manager nobody gives the window focus: shown is active.
        if (!S.everActive) SetActive(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: SetActive(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: SetActive(false); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        S.frontDirty = true;
        S.repaint = true;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        S.quitAsked = true;
        PostToQueue(MSG{MainWindow(), WM_DESTROY, 0, 0});
        break;
    default: break;
    }
}

// Alt+Enter: full screen to a window with borders that the player may resize, and back.
void ToggleWindowed() {
    if (S.window == nullptr || !SdlTarget::ToggleWindowed(S.window)) return;
    S.frontDirty = true;
    S.repaint = true;
}

bool IsAltEnter(const SDL_KeyboardEvent& event) {
    return (event.keysym.sym == SDLK_RETURN || event.keysym.sym == SDLK_KP_ENTER) &&
           (event.keysym.mod & KMOD_ALT) != 0;
}

void HandleEvent(const SDL_Event& event) {
    if (HandleGamepadEvent(event)) {
        Resting::InputArrived();
        return;
    }
    switch (event.type) {
    case SDL_KEYDOWN: {
        const auto scancode = static_cast<size_t>(event.key.keysym.scancode);
        const bool chordKey = scancode < S.chordKeys.size() && S.chordKeys[scancode];
        // The window's key, never the game's Enter: held down it switches once.
        if (IsAltEnter(event.key) && !chordKey) {
            if (!event.key.repeat) {
                ToggleWindowed();
                if (scancode < S.chordKeys.size()) S.chordKeys[scancode] = true;
            }
            break;
        }
        if (chordKey) break;
        const int key = VirtualKeyOf(event.key.keysym);
        if (key == 0) break;
        S.keys[static_cast<size_t>(key)] = true;
        // Bit 30: the key was already down (auto-repeat).
        const LPARAM flags = 1 | (event.key.repeat ? (LPARAM{1} << 30) : 0);
        PostToQueue(MSG{MainWindow(), WM_KEYDOWN, static_cast<WPARAM>(key), flags});
        break;
    }
    case SDL_KEYUP: {
        const auto scancode = static_cast<size_t>(event.key.keysym.scancode);
        if (scancode < S.chordKeys.size()) S.chordKeys[scancode] = false;
        const int key = VirtualKeyOf(event.key.keysym);
        if (key != 0) S.keys[static_cast<size_t>(key)] = false;
        Resting::InputArrived();
        break;
    }
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
    case SDL_QUIT:  // the last window closed, or SIGTERM / SIGINT
        S.quitAsked = true;
        PostToQueue(MSG{MainWindow(), WM_DESTROY, 0, 0});
        break;
    default: break;
    }
}

}  // namespace

using SdlBackend::EnsureSdl;

namespace Backend {

HRESULT DirectDrawCreateResult() {
    EnsureSdl();
    return S.videoUsable ? DD_OK : DDERR_GENERIC;
}
HRESULT CooperativeLevelResult(DWORD) { return S.window ? DD_OK : DDERR_INVALIDPARAMS; }
HRESULT DisplayModeResult(DWORD, DWORD, DWORD) { return DD_OK; }
HRESULT FlippingChainResult() { return S.renderer ? DD_OK : DDERR_GENERIC; }
int GreenBits() { return 6; }

void FrontBufferCreated(IDirectDrawSurface* front) {
    S.front = front;
    if (S.texture) {
        SDL_DestroyTexture(S.texture);
        S.texture = nullptr;
    }
    if (front == nullptr || S.renderer == nullptr) return;
    // The scale quality hint is read here, when the texture is made: nearest neighbour.
    S.texture = SDL_CreateTexture(S.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                  front->Width(), front->Height());
    SDL_RenderSetLogicalSize(S.renderer, front->Width(), front->Height());
    S.frontDirty = true;
    S.shownWhole = false;
    S.repaint = true;
}

void FrontBufferChanged() { S.frontDirty = true; }

void ShowDesktop() {
    S.repaint = true;
    ShowFront();
}

void CreateMainWindow(const std::string& title) {
    EnsureSdl();
    if (!S.videoUsable) return;
    S.window = SdlTarget::CreateWindow(title);
    if (S.window == nullptr) {
        ReportSdlError("no window");
        return;
    }
    S.renderer = SDL_CreateRenderer(S.window, -1, 0);
    if (S.renderer == nullptr) S.renderer = SDL_CreateRenderer(S.window, -1, SDL_RENDERER_SOFTWARE);
    if (S.renderer == nullptr) ReportSdlError("no renderer");
    int refresh = 60;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(S.window, &mode) == 0 && mode.refresh_rate > 0)
        refresh = mode.refresh_rate;
    S.presentInterval = SDL_GetPerformanceFrequency() / static_cast<Uint64>(refresh);
    if (StartInWindow) ToggleWindowed();
}

void ShowMainWindow() {
    if (S.window) SDL_ShowWindow(S.window);
}

void DesktopSize(int* width, int* height) { SdlTarget::DesktopSize(width, height); }

void SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

// What is in SDL's queue is taken at every call; SDL gathers new events as the target says.
void PumpEvents() {
    EnsureSdl();
    if (SdlTarget::EventsDue()) SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        HandleEvent(event);
    ShowFrontIfDue();
    SdlTarget::EventsTakenIn();
}

void WaitForEvent() { RestUntil(Milliseconds() + Resting::LongestRest); }

void RestUntil(DWORD until) {
    if (S.frontDirty) ShowFront();
    SdlTarget::RestUntil(until);
}

bool KeyIsDown(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return false;
    return S.keys[static_cast<size_t>(virtualKey)] || GamepadKeyIsDown(virtualKey);
}

void PollRest() { SdlTarget::PollRest(); }

void SetPadBIsEscape(bool escape) { SetGamepadBIsEscape(escape); }

// The system's monotonic clock, which counts from boot and not from program start: the random
// generator is seeded from it, so every start gets a different layout. Cut to 32 bits, it wraps
// like a 32-bit millisecond counter; the game only ever compares differences.
DWORD Milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t milliseconds =
        static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    return static_cast<DWORD>(milliseconds);
}

int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) {
    const std::string message = ExpandTabs(Cp1252ToUtf8(text));  // no tab stops in SDL's box
    const std::string title = Cp1252ToUtf8(caption);
    const bool withCancel = (type & 0x0F) == MB_OKCANCEL;
    int pressed = withCancel ? IDCANCEL : IDOK;
    // The box has a process of its own, so that the game hears a quit request meanwhile and ends
    // it; the game never waits for a box it cannot end. A web page shows it in the page.
    const auto takeInEvents = [] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event);
        ShowFrontIfDue();
        return S.quitAsked;
    };
    BoxOutcome outcome = ShowBoxAside(message, title, type, S.window, takeInEvents, &pressed);
    if (outcome == BoxOutcome::NotShown) outcome = BoxOutcome::Failed;
    if (outcome == BoxOutcome::Failed) {
        // No box can be shown (no display): the text still reaches whoever started the game.
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
        pressed = IDOK;
    }
    // Ended by a quit request: answered as a box closed without a button.
    if (outcome == BoxOutcome::Ended) pressed = withCancel ? IDCANCEL : IDOK;
    // Whatever reached our window while the box was open is taken in now, while the box still has
    // the keyboard: the key table follows every press and release, and no key-down is queued.
    // Keys let go while the box itself had the keyboard come as releases too: SDL lets go of every
    // key when our window loses the keyboard.
    PumpEvents();
    return pressed;
}

}  // namespace Backend

int RunWinMain(int (*winMain)(HINSTANCE, HINSTANCE, char*, int)) {
    EnsureSdl();
    char noArguments[] = "";
    const int exitCode = winMain(nullptr, nullptr, noArguments, SW_SHOWNORMAL);
    CloseGamepads();
    if (S.texture) SDL_DestroyTexture(S.texture);
    if (S.renderer) SDL_DestroyRenderer(S.renderer);
    if (S.window) SDL_DestroyWindow(S.window);
    S = State{};
    SDL_Quit();
    SdlTarget::ProgramEnded(exitCode);
    return exitCode;
}
