// The SDL back end on a desktop (Linux, Windows): a full-screen window over the whole desktop that
// Alt+Enter makes a resizable window and back, shown through SDL's renderer, and rests in SDL's
// wait for the next event, with a timeout, then to the exact millisecond.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/backend.h"
#include "platform/sdl/sdl_target.h"

namespace {

// While SDL cannot wait for an event (it polls a game controller), a rest looks at the events
// this often: a key pressed is seen within it, and a controller is asked no more often.
constexpr DWORD PollingSlice = 8;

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

// The largest 4:3 window for the game in the desktop's free area: twice the game's size where
// there is room, the game's own size next, smaller only on a desktop smaller than the game.
void WindowedSize(SDL_Window* window, int* width, int* height) {
    SDL_Rect usable{0, 0, 640, 480};
    const int display = SDL_GetWindowDisplayIndex(window);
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

}  // namespace

namespace SdlTarget {

void SetHints() {}

void VideoStarted() {}

// The window is made as large as the desktop, borderless at its origin, before it asks to be full
// screen: with no window manager to grant that wish it still covers the desktop.
SDL_Window* CreateWindow(const std::string& title) {
    int width = 640, height = 480;
    DesktopSize(&width, &height);
    return SDL_CreateWindow(title.c_str(), 0, 0, width, height,
                            SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
                                SDL_WINDOW_HIDDEN);
}

void DesktopSize(int* width, int* height) {
    SdlBackend::EnsureSdl();
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 640;
        *height = 480;
    }
}

// The renderer keeps the game at 4:3 with black bars whatever the window's shape.
bool ToggleWindowed(SDL_Window* window) {
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowResizable(window, SDL_TRUE);
        SDL_SetWindowMinimumSize(window, 320, 240);
        int width = 640, height = 480;
        WindowedSize(window, &width, &height);
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        // As at start: borderless over the whole desktop, so that it covers it even where no
        // window manager grants the wish for full screen.
        SDL_SetWindowResizable(window, SDL_FALSE);
        SDL_SetWindowBordered(window, SDL_FALSE);
        int width = 640, height = 480;
        DesktopSize(&width, &height);
        SDL_SetWindowPosition(window, 0, 0);
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    return true;
}

// The changed rows go into the texture; the renderer draws it when anything changed or the
// window needs the picture again.
void Present(SDL_Renderer* renderer, SDL_Texture* texture, const uint16_t* pixels, int pitch,
             bool* repaint) {
    const bool changed =
        pixels && texture &&
        SdlBackend::ShowChangedRows([texture, pixels, pitch](int x, int y, int w, int h) {
            const SDL_Rect band{x, y, w, h};
            SDL_UpdateTexture(texture, &band, pixels + y * (pitch / 2) + x, pitch);
        });
    if (!changed && !*repaint) return;
    *repaint = false;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture) SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

bool EventsDue() { return true; }

void EventsTakenIn() {}

void RestUntil(DWORD until) {
    for (;;) {
        const int32_t left = static_cast<int32_t>(until - Backend::Milliseconds());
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
}

// Until the clock's next whole millisecond: a wait for the time sees the same times, a wait for a
// key sees its release at most a millisecond later, and neither spins the processor.
void PollRest() { SleepUntilMillisecond(Backend::Milliseconds() + 1); }

void ProgramEnded(int) {}

void RestAudioWhileSilent(uint32_t, bool) {}

}  // namespace SdlTarget
