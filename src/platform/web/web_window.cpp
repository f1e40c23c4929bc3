// The SDL back end in a web page: the window is the page's 640 x 480 canvas, which the program
// draws itself and the page scales and puts full screen; the program, linked with ASYNCIFY, gives
// the browser its turn in every rest and wait, and after 12 ms without one.
#include <SDL.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/sdl/sdl_target.h"
#include "platform/sound/audio_backend.h"

namespace {

// In a web page nothing the program draws is seen, and no key reaches it, until it gives the
// browser its turn: the platform's waits do (ASYNCIFY turns each sleep into a return to the page),
// and a program that calls in without waiting gets a turn after this long anyway.
constexpr Uint64 LongestWithoutBrowserMicroseconds = 12000;
Uint64 LastBrowserTurn = 0;
// The browser has had its turn since SDL last looked for events.
bool PumpNow = true;

Uint64 MicrosecondsSince(Uint64 then) {
    return (SDL_GetPerformanceCounter() - then) * 1000000 / SDL_GetPerformanceFrequency();
}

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

}  // namespace

namespace SdlTarget {

// The page's canvas as a plain 2D picture: exact pixels, and no graphics card needed.
void SetHints() { SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software"); }

// The game reads keys, never text: without text input SDL keeps Space and the letters from the
// browser (no scrolling, no find-as-you-type).
void VideoStarted() { SDL_StopTextInput(); }

// The page's canvas, the game's own size; the page scales it.
SDL_Window* CreateWindow(const std::string& title) {
    return SDL_CreateWindow(title.c_str(), 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
}

// The page is the program's desktop: the canvas is all it has.
void DesktopSize(int* width, int* height) {
    *width = 640;
    *height = 480;
}

// In a page the window is the page's canvas: full screen is the browser's, which the page asks
// for (Alt+Enter is a key the player pressed, so the browser allows it).
bool ToggleWindowed(SDL_Window*) {
    EM_ASM({
        if (Module['trazoToggleFullscreen']) Module['trazoToggleFullscreen']();
    });
    return false;
}

void Present(SDL_Renderer*, SDL_Texture*, const uint16_t* pixels, int pitch, bool* repaint) {
    if (pixels == nullptr) return;
    if (*repaint) SdlBackend::ForgetShown();
    *repaint = false;
    SdlBackend::ShowChangedRows([pixels, pitch](int x, int y, int w, int h) {
        PresentInBrowser(pixels + y * (pitch / 2) + x, pitch, x, y, w, h);
    });
}

// The browser hands over its events only while it has its turn (SDL's listeners put them straight
// into SDL's queue), so SDL gathers nothing new between two turns but the game controllers'
// state: it is asked for that once after each turn, not at every key poll.
bool EventsDue() {
    const bool due = PumpNow;
    PumpNow = false;
    return due;
}

void EventsTakenIn() {
    if (MicrosecondsSince(LastBrowserTurn) >= LongestWithoutBrowserMicroseconds) {
        GiveBrowserItsTurn(0);
        PumpNow = true;
    }
}

void RestUntil(DWORD until) {
    PumpNow = true;
    const int32_t left = static_cast<int32_t>(until - Backend::Milliseconds());
    GiveBrowserItsTurnUntilInput(left > 0 ? left : 0);
}

void PollRest() {
    GiveBrowserItsTurn(1);
    PumpNow = true;
}

// main came back here after resting in the browser many times over: nobody waits for its return
// value any more. The program ends by exit, which tells the page it has ended, from a turn that
// Emscripten's own timer started: that one takes exit's unwinding quietly (our rests wake from a
// message, where it would show as an uncaught exception).
void ProgramEnded(int exitCode) {
    emscripten_sleep(0);
    std::exit(exitCode);
}

}  // namespace SdlTarget
