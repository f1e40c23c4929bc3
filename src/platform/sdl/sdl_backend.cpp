// The SDL back end: one full-screen window showing the 640 x 480 front buffer (Alt+Enter makes it a
// resizable window and back), SDL's events turned into the program's few messages, our own key
// table with the game controllers' buttons in it, the clock and message boxes.
//
// The front buffer is shown lazily, on the program's own thread: whenever the program calls into
// the platform (to peek a message, poll a key or read the clock) and the front buffer has changed
// since it was last shown, it is shown again, at most once a display refresh. Screens that draw
// straight into the front buffer for a second without returning therefore stay visible, and a
// present never waits for the display's vertical blank, so it never stretches the program's timing.
#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/start_options.h"
#include "platform/cp1252.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/win_api.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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
    Uint64 lastIdle = 0;
    bool sdlStarted = false;
    bool videoUsable = false;
    bool quitAsked = false;  // the window closed, SIGTERM or SIGINT
};

State S;

// A screen procedure that came back within this time did nothing: the loop may rest a moment,
// under a millisecond, so that a screen pacing itself at 25 ms is never late by more than that.
constexpr Uint64 QuickCallMicroseconds = 100;
constexpr auto IdleRest = std::chrono::microseconds(900);

#ifdef __EMSCRIPTEN__
// In a web page nothing the program draws is seen, and no key reaches it, until it gives the
// browser its turn: the platform's waits do (ASYNCIFY turns each sleep into a return to the page),
// and a program that calls in without waiting gets a turn after this long anyway.
constexpr Uint64 LongestWithoutBrowserMicroseconds = 12000;
Uint64 LastBrowserTurn = 0;

// Rests about this long and gives the browser its turn. The wake-up comes as a message, not from
// the timer itself: browsers stretch a timer set from a timer's own callback to 4 ms after a few
// in a row, which would make every rest, and so every game frame, that much late.
EM_ASYNC_JS(void, RestInBrowser, (int milliseconds), {
    await new Promise(function(wake) {
        const channel = new MessageChannel();
        channel.port1.onmessage = function() {
            channel.port1.close();
            wake();
        };
        if (milliseconds > 0)
            setTimeout(function() { channel.port2.postMessage(0); }, milliseconds);
        else
            channel.port2.postMessage(0);
    });
});

void GiveBrowserItsTurn(int milliseconds) {
    RestInBrowser(milliseconds);
    LastBrowserTurn = SDL_GetPerformanceCounter();
}
#endif

// A rest of well under a millisecond natively; in a page, the browser's turn.
void RestBriefly(std::chrono::microseconds rest) {
#ifdef __EMSCRIPTEN__
    (void)rest;
    GiveBrowserItsTurn(1);
#else
    std::this_thread::sleep_for(rest);
#endif
}

bool IsInvisibleDriver(const char* driver) {
    return driver != nullptr &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The player sees only the game's own box; why SDL refused goes to whoever started the game.
void ReportSdlError(const char* what) {
    std::fprintf(stderr, "trazo: %s: %s\n", what, SDL_GetError());
}

void EnsureSdl() {
    if (S.sdlStarted) return;
    S.sdlStarted = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL drops a controller's input while no window has the keyboard focus, and without a window
    // manager nobody may ever give ours the focus. The game polls only while it is active anyway.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
#ifdef __EMSCRIPTEN__
    // The page's canvas as a plain 2D picture: exact pixels, and no graphics card needed.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
#endif
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ReportSdlError("no video");
        return;
    }
#ifdef __EMSCRIPTEN__
    // The game reads keys, never text: without text input SDL keeps Space and the letters from
    // the browser (no scrolling, no find-as-you-type).
    SDL_StopTextInput();
#endif
    // With no display to reach, SDL falls back to drivers that show nothing: the game would run
    // unseen for ever. Only someone who asks for such a driver by name (the tests) gets it.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsInvisibleDriver(driver) && (asked == nullptr || *asked == '\0')) {
        std::fprintf(stderr, "trazo: no display to show the game on (SDL offers only \"%s\")\n",
                     driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    S.videoUsable = true;
    StartGamepads();
}

Uint64 MicrosecondsSince(Uint64 then) {
    return (SDL_GetPerformanceCounter() - then) * 1000000 / SDL_GetPerformanceFrequency();
}

void ShowFront() {
    S.frontDirty = false;
    S.lastPresent = SDL_GetPerformanceCounter();
    if (S.renderer == nullptr) return;
    SDL_SetRenderDrawColor(S.renderer, 0, 0, 0, 255);
    SDL_RenderClear(S.renderer);
    if (S.front && S.texture) {
        SDL_UpdateTexture(S.texture, nullptr, S.front->Pixels(), S.front->Pitch());
        SDL_RenderCopy(S.renderer, S.texture, nullptr, nullptr);
    }
    SDL_RenderPresent(S.renderer);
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
    case SDL_WINDOWEVENT_EXPOSED: S.frontDirty = true; break;
    case SDL_WINDOWEVENT_CLOSE:
        S.quitAsked = true;
        PostToQueue(MSG{MainWindow(), WM_DESTROY, 0, 0});
        break;
    default: break;
    }
}

// The largest 4:3 window for the game in the desktop's free area: twice the game's size where
// there is room, the game's own size next, smaller only on a desktop smaller than the game.
void WindowedSize(int* width, int* height) {
    SDL_Rect usable{0, 0, 640, 480};
    const int display = SDL_GetWindowDisplayIndex(S.window);
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0)
        usable = {0, 0, 640, 480};
    for (const int scale : {2, 1}) {
        *width = 640 * scale;
        *height = 480 * scale;
        if (*width <= usable.w && *height <= usable.h) return;
    }
    *width = usable.w * 3 <= usable.h * 4 ? usable.w : usable.h * 4 / 3;
    *height = *width * 3 / 4;
}

// Alt+Enter: full screen to a window with borders that the player may resize, and back. The
// renderer keeps the game at 4:3 with black bars whatever the window's shape.
void ToggleWindowed() {
    if (S.window == nullptr) return;
#ifdef __EMSCRIPTEN__
    // In a page the window is the page's canvas: full screen is the browser's, which the page
    // asks for (Alt+Enter is a key the player pressed, so the browser allows it).
    EM_ASM({
        if (Module['trazoToggleFullscreen']) Module['trazoToggleFullscreen']();
    });
    return;
#endif
    if ((SDL_GetWindowFlags(S.window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(S.window, 0);
        SDL_SetWindowBordered(S.window, SDL_TRUE);
        SDL_SetWindowResizable(S.window, SDL_TRUE);
        SDL_SetWindowMinimumSize(S.window, 320, 240);
        int width = 640, height = 480;
        WindowedSize(&width, &height);
        SDL_SetWindowSize(S.window, width, height);
        SDL_SetWindowPosition(S.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        // As at start: borderless over the whole desktop, so that it covers it even where no
        // window manager grants the wish for full screen.
        SDL_SetWindowResizable(S.window, SDL_FALSE);
        SDL_SetWindowBordered(S.window, SDL_FALSE);
        int width = 640, height = 480;
        Backend::DesktopSize(&width, &height);
        SDL_SetWindowPosition(S.window, 0, 0);
        SDL_SetWindowSize(S.window, width, height);
        SDL_SetWindowFullscreen(S.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    S.frontDirty = true;
}

bool IsAltEnter(const SDL_KeyboardEvent& event) {
    return (event.keysym.sym == SDLK_RETURN || event.keysym.sym == SDLK_KP_ENTER) &&
           (event.keysym.mod & KMOD_ALT) != 0;
}

void HandleEvent(const SDL_Event& event) {
    if (HandleGamepadEvent(event)) return;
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
}

void FrontBufferChanged() { S.frontDirty = true; }

void ShowDesktop() { ShowFront(); }

void CreateMainWindow(const std::string& title) {
    EnsureSdl();
    if (!S.videoUsable) return;
#ifdef __EMSCRIPTEN__
    // The page's canvas, the game's own size; the page scales it.
    S.window = SDL_CreateWindow(title.c_str(), 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
#else
    // The window is made as large as the desktop, borderless at its origin, before it asks to be
    // full screen: with no window manager to grant that wish it still covers the desktop.
    int width = 640, height = 480;
    DesktopSize(&width, &height);
    S.window =
        SDL_CreateWindow(title.c_str(), 0, 0, width, height,
                         SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
#endif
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

void DesktopSize(int* width, int* height) {
#ifdef __EMSCRIPTEN__
    // The page is the program's desktop: the canvas is all it has.
    *width = 640;
    *height = 480;
#else
    EnsureSdl();
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 640;
        *height = 480;
    }
#endif
}

void SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void PumpEvents() {
    EnsureSdl();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    ShowFrontIfDue();
#ifdef __EMSCRIPTEN__
    if (MicrosecondsSince(LastBrowserTurn) >= LongestWithoutBrowserMicroseconds)
        GiveBrowserItsTurn(0);
#endif
}

void WaitForEvent() {
    if (S.frontDirty) ShowFront();
    SDL_WaitEventTimeout(nullptr, 100);
}

void IdleTurn() {
    if (S.lastIdle != 0 && MicrosecondsSince(S.lastIdle) < QuickCallMicroseconds)
        RestBriefly(IdleRest);
    S.lastIdle = SDL_GetPerformanceCounter();
}

bool KeyIsDown(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return false;
    return S.keys[static_cast<size_t>(virtualKey)] || GamepadKeyIsDown(virtualKey);
}

void PollRest() {
#ifdef __EMSCRIPTEN__
    GiveBrowserItsTurn(1);
#else
    // Until the clock's next whole millisecond: a wait for the time sees the same times, a wait
    // for a key sees its release at most a millisecond later, and neither spins the processor.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec until = now;
    until.tv_nsec = (now.tv_nsec / 1000000 + 1) * 1000000;
    if (until.tv_nsec >= 1000000000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
#endif
}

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
    // Under X the box has a process of its own, so that the game hears a quit request meanwhile;
    // on Windows a quit request ends the box in this process.
    BoxOutcome outcome = BoxOutcome::NotShown;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr &&
        (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "windows") == 0)) {
        const auto takeInEvents = [] {
            SDL_Event event;
            while (SDL_PollEvent(&event)) HandleEvent(event);
            ShowFrontIfDue();
            return S.quitAsked;
        };
        outcome = ShowBoxAside(message, title, type, S.window, takeInEvents, &pressed);
    }
    if (outcome == BoxOutcome::NotShown)
        outcome = ShowBoxHere(message, title, type, S.window, &pressed) ? BoxOutcome::Answered
                                                                        : BoxOutcome::Failed;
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
#ifdef __EMSCRIPTEN__
    // In a page, main came back here after resting in the browser many times over: nobody waits
    // for its return value any more. The program ends by exit, which tells the page it has ended,
    // from a turn that Emscripten's own timer started: that one takes exit's unwinding quietly
    // (our rests wake from a message, where it would show as an uncaught exception).
    emscripten_sleep(0);
    std::exit(exitCode);
#endif
    return exitCode;
}
