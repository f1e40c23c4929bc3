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
// The loop rests as the shared part of the platform asks (platform/resting.h): in SDL's wait for
// the next event, with a timeout, then to the exact millisecond.
#include <SDL.h>

#include <array>
#include <algorithm>
#include <cerrno>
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
    // The front buffer as the window last showed it, to find the rows drawn anew since.
    std::vector<uint16_t> shown;
    bool shownWhole = false;  // the texture holds all of it
    bool repaint = false;     // the window needs the picture again (exposed, resized)
    bool pumpNow = true;      // in a page: the browser has had its turn since SDL last looked
    bool sdlStarted = false;
    bool videoUsable = false;
    bool quitAsked = false;  // the window closed, SIGTERM or SIGINT
};

State S;

#ifndef __EMSCRIPTEN__
// While SDL cannot wait for an event (it polls a game controller), a rest looks at the events
// this often: a key pressed is seen within it, and a controller is asked no more often.
constexpr DWORD PollingSlice = 8;
#endif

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

// Every turn first lets the page's audio context rest or run as what sounds asks: a sound that
// starts during a wait that polls (a key held until it is let go) is heard at once.
void GiveBrowserItsTurn(int milliseconds) {
    AudioBackend::RestWhileSilent(Backend::Milliseconds());
    RestInBrowser(milliseconds);
    LastBrowserTurn = SDL_GetPerformanceCounter();
}

// Rests as long as that, or until the player presses or lets go of a key, touches the page, or
// the page gains or loses the focus, is hidden or shown: such an event ends the rest from a
// message of its own, after the browser has handed it to every listener (SDL's among them). The
// page may end a rest itself by Module.trazoWake(). A hidden page rests until such an event.
EM_ASYNC_JS(void, RestInBrowserUntilInput, (int milliseconds), {
    if (!Module['trazoWake']) {
        let pending = null;
        Module['trazoWake'] = function() {
            const wake = pending;
            pending = null;
            if (wake) wake();
        };
        Module['trazoRestEnds'] = function(wake) { pending = wake; };
        ['keydown', 'keyup', 'pointerdown', 'pointerup', 'touchstart', 'touchend', 'focus', 'blur',
         'visibilitychange', 'fullscreenchange', 'resize', 'gamepadconnected',
         'gamepaddisconnected']
            .forEach(function(type) { window.addEventListener(type, Module['trazoWake'], true); });
    }
    await new Promise(function(wake) {
        const channel = new MessageChannel();
        let timer = 0;
        channel.port1.onmessage = function() {
            channel.port1.close();
            clearTimeout(timer);
            Module['trazoRestEnds'](null);
            wake();
        };
        const post = function() { channel.port2.postMessage(0); };
        Module['trazoRestEnds'](post);
        // A hidden page rests until it is shown again (or another event comes): its game is
        // frozen, and nothing it would draw is seen.
        if (!document.hidden) timer = setTimeout(post, milliseconds);
    });
});

void GiveBrowserItsTurnUntilInput(int milliseconds) {
    AudioBackend::RestWhileSilent(Backend::Milliseconds());
    RestInBrowserUntilInput(milliseconds);
    LastBrowserTurn = SDL_GetPerformanceCounter();
}
#else
// Sleeps until the clock (Milliseconds) reads `until`, to the nanosecond the millisecond begins.
void SleepUntilMillisecond(DWORD until) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t milliseconds =
        static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    const int32_t left = static_cast<int32_t>(until - static_cast<DWORD>(milliseconds));
    if (left <= 0) return;
#ifdef _WIN32
    // winpthreads sleeps by CLOCK_REALTIME only; SDL's delay sleeps to the millisecond there, as
    // SDL sets Windows' timer resolution to one millisecond while it runs.
    SDL_Delay(static_cast<Uint32>(left));
#else
    const uint64_t target = milliseconds + static_cast<uint64_t>(left);
    timespec at{};
    at.tv_sec = static_cast<time_t>(target / 1000);
    at.tv_nsec = static_cast<long>(target % 1000) * 1000000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
#endif
}
#endif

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

#ifdef __EMSCRIPTEN__
Uint64 MicrosecondsSince(Uint64 then) {
    return (SDL_GetPerformanceCounter() - then) * 1000000 / SDL_GetPerformanceFrequency();
}
#endif

#ifdef __EMSCRIPTEN__
// The page's canvas is drawn by the program itself, a rectangle at a time: each pixel of the
// front buffer (RGB 565) through a table to the canvas's RGBA, its bits repeated into the low
// ones as SDL does, and only the rectangle handed to the canvas. The canvas is opaque and
// desynchronized: a change reaches the screen without a frame of the whole page (its style,
// layout, paint and commit), which halves what a game costs the page's renderer.
EM_JS(void, PresentInBrowser, (const uint16_t* pixels, int pitch, int x, int y, int w, int h), {
    const canvas = Module['canvas'];
    let show = Module['trazoCanvas'];
    if (!show || show.canvas !== canvas || show.image.width !== canvas.width ||
        show.image.height !== canvas.height) {
        const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
        const image = context.createImageData(canvas.width, canvas.height);
        const table = new Uint32Array(65536);
        const little = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
        for (let v = 0; v < 65536; v++) {
            const r = v >> 11, g = (v >> 5) & 63, b = v & 31;
            const red = (r << 3) | (r >> 2), green = (g << 2) | (g >> 4), blue = (b << 3) | (b >> 2);
            table[v] = little ? (0xff000000 | (blue << 16) | (green << 8) | red) >>> 0
                              : ((red << 24) | (green << 16) | (blue << 8) | 0xff) >>> 0;
        }
        show = Module['trazoCanvas'] = {canvas: canvas, context: context, image: image,
                                        pixels: new Uint32Array(image.data.buffer), table: table};
    }
    if (x + w > show.image.width || y + h > show.image.height) return;
    const stride = pitch >> 1;
    const width = show.image.width;
    for (let row = 0; row < h; row++) {
        let from = (pixels >> 1) + row * stride;
        let to = (y + row) * width + x;
        for (let column = 0; column < w; column++)
            show.pixels[to++] = show.table[HEAPU16[from++]];
    }
    show.context.putImageData(show.image, 0, 0, x, y, w, h);
});
#endif

// Hands each band of neighbouring rows of the front buffer that differ from what was shown,
// as wide as its changes, to `show` (x, y, width, height), and takes it as shown; the whole
// buffer when nothing was shown yet. False when nothing differs.
template <typename Show>
bool ShowChangedRows(Show show) {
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

void ShowFront() {
    S.frontDirty = false;
    S.lastPresent = SDL_GetPerformanceCounter();
    if (S.renderer == nullptr) return;
    const auto* pixels = S.front ? static_cast<const uint16_t*>(S.front->Pixels()) : nullptr;
    const int pitch = S.front ? S.front->Pitch() : 0;
#ifdef __EMSCRIPTEN__
    if (S.front == nullptr) return;
    if (S.repaint) S.shownWhole = false;
    S.repaint = false;
    ShowChangedRows([pixels, pitch](int x, int y, int w, int h) {
        PresentInBrowser(pixels + y * (pitch / 2) + x, pitch, x, y, w, h);
    });
#else
    const bool changed =
        S.front && S.texture && ShowChangedRows([pixels, pitch](int x, int y, int w, int h) {
            const SDL_Rect band{x, y, w, h};
            SDL_UpdateTexture(S.texture, &band, pixels + y * (pitch / 2) + x, pitch);
        });
    if (!changed && !S.repaint) return;
    S.repaint = false;
    SDL_SetRenderDrawColor(S.renderer, 0, 0, 0, 255);
    SDL_RenderClear(S.renderer);
    if (S.texture) SDL_RenderCopy(S.renderer, S.texture, nullptr, nullptr);
    SDL_RenderPresent(S.renderer);
#endif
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

// In a page the browser hands over its events only while it has its turn (SDL's listeners put
// them straight into SDL's queue), so SDL gathers nothing new between two turns but the game
// controllers' state: it is asked for that once after each turn, not at every key poll. What is
// in SDL's queue is taken at every call.
void PumpEvents() {
    EnsureSdl();
#ifdef __EMSCRIPTEN__
    if (S.pumpNow) {
        S.pumpNow = false;
        SDL_PumpEvents();
    }
#else
    SDL_PumpEvents();
#endif
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        HandleEvent(event);
    ShowFrontIfDue();
#ifdef __EMSCRIPTEN__
    if (MicrosecondsSince(LastBrowserTurn) >= LongestWithoutBrowserMicroseconds) {
        GiveBrowserItsTurn(0);
        S.pumpNow = true;
    }
#endif
}

void WaitForEvent() { RestUntil(Milliseconds() + Resting::LongestRest); }

void RestUntil(DWORD until) {
    if (S.frontDirty) ShowFront();
    S.pumpNow = true;
#ifdef __EMSCRIPTEN__
    const int32_t left = static_cast<int32_t>(until - Milliseconds());
    GiveBrowserItsTurnUntilInput(left > 0 ? left : 0);
#else
    for (;;) {
        const int32_t left = static_cast<int32_t>(until - Milliseconds());
        if (left <= 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        if (left >= 2) {
            // SDL waits for the display's events; with a controller to poll it would poll every
            // millisecond, so the rest polls it itself, more seldom.
            if (SDL_NumJoysticks() == 0) {
                SDL_WaitEventTimeout(nullptr, left - 1);
            } else {
                SDL_Delay(static_cast<Uint32>(std::min<int32_t>(left - 1, PollingSlice)));
                SDL_PumpEvents();
            }
            continue;
        }
        SleepUntilMillisecond(until);
        return;
    }
#endif
}

bool KeyIsDown(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return false;
    return S.keys[static_cast<size_t>(virtualKey)] || GamepadKeyIsDown(virtualKey);
}

void PollRest() {
#ifdef __EMSCRIPTEN__
    GiveBrowserItsTurn(1);
    S.pumpNow = true;
#else
    // Until the clock's next whole millisecond: a wait for the time sees the same times, a wait
    // for a key sees its release at most a millisecond later, and neither spins the processor.
    SleepUntilMillisecond(Milliseconds() + 1);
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
    // The box has a process of its own, so that the game hears a quit request meanwhile and ends
    // it; the game never waits for a box it cannot end. Only a web page shows it here.
    const auto takeInEvents = [] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event);
        ShowFrontIfDue();
        return S.quitAsked;
    };
    BoxOutcome outcome = ShowBoxAside(message, title, type, S.window, takeInEvents, &pressed);
#ifdef __EMSCRIPTEN__
    if (outcome == BoxOutcome::NotShown)
        outcome = ShowBoxHere(message, title, type, S.window, &pressed) ? BoxOutcome::Answered
                                                                        : BoxOutcome::Failed;
#else
    if (outcome == BoxOutcome::NotShown) outcome = BoxOutcome::Failed;
#endif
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
