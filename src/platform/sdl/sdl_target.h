// What each target of the SDL back end (the desktop, the web page) does its own way, and what the
// shared back end (sdl_backend.cpp) offers them. A build links exactly one target's folder:
// platform/desktop or platform/web.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win_types.h"

namespace SdlTarget {

// Hints set before SDL's video starts.
void SetHints();
// Once SDL's video has started.
void VideoStarted();
// The program's window, hidden, or null (SDL's error is left for the caller to report).
SDL_Window* CreateWindow(const std::string& title);
// The size of what the program may cover: the desktop, or the page's canvas.
void DesktopSize(int* width, int* height);
// Alt+Enter: full screen to a window and back. False when the window stayed as it was (the page
// asks the browser instead), so that nothing needs showing again.
bool ToggleWindowed(SDL_Window* window);
// Shows the front buffer's pixels (RGB 565, pitch bytes a row) through the renderer and its
// texture where the target has them. repaint says that the window needs the whole picture again;
// the target clears it once it has been shown.
void Present(SDL_Renderer* renderer, SDL_Texture* texture, const uint16_t* pixels, int pitch,
             bool* repaint);
// Whether SDL should gather new events now (a page hands them over only during its turns).
bool EventsDue();
// After the events have been taken in: the page gets its turn when it has waited too long.
void EventsTakenIn();
// Rests until the clock (Backend::Milliseconds) reads `until`, or less when input arrives.
void RestUntil(DWORD until);
// Rests a moment between two polls of a wait that polls.
void PollRest();
// The program has ended with this code; a page never returns from it.
void ProgramEnded(int exitCode);
// At each rest while the sound device is open (justOpened the first time after it opened): the
// page lets its audio context rest while nothing sounds; a desktop's device simply runs.
void RestAudioWhileSilent(uint32_t now, bool justOpened);

}  // namespace SdlTarget

namespace SdlBackend {

// Starts SDL once, with its video where a display can be seen.
void EnsureSdl();
// Hands each band of neighbouring rows of the front buffer that differ from what was shown, as
// wide as its changes, to `show` (x, y, width, height), and takes it as shown; the whole buffer
// when nothing was shown yet. False when nothing differs.
bool ShowChangedRows(const std::function<void(int x, int y, int width, int height)>& show);
// Forgets what was shown: the next ShowChangedRows hands over the whole buffer.
void ForgetShown();

}  // namespace SdlBackend
