// Message boxes of the SDL back end on Windows (platform/sdl/sdl_message_box.h): SDL's native
// Windows box, modal over the game's window, in the program's own thread. A quit request while it
// is open ends it (win32_box.h), and the program then ends in order as after any other.
#include <SDL.h>

#include "platform/sdl/sdl_message_box.h"
#include "platform/windows/sdl/win32_box.h"

namespace {

bool ShowBox(const std::string& text, const std::string& caption, UINT type, SDL_Window* owner,
             int* pressed, bool* quit) {
    const SdlBoxData box(text, caption, type, owner);
    *pressed = box.Unanswered();
    if (!win32::ShowBoxEndedByQuit(box.Data(), pressed, quit)) return false;
    if (*pressed < 0) *pressed = box.Unanswered();  // closed without a button
    return true;
}

}  // namespace

bool ShowBoxHere(const std::string& text, const std::string& caption, UINT type, SDL_Window* owner,
                 int* pressed) {
    bool quit = false;
    return ShowBox(text, caption, type, owner, pressed, &quit);
}

BoxOutcome ShowBoxAside(const std::string& text, const std::string& caption, UINT type,
                        SDL_Window* owner, const std::function<bool()>& takeInEvents,
                        int* pressed) {
    bool quit = false;
    if (!ShowBox(text, caption, type, owner, pressed, &quit)) return BoxOutcome::Failed;
    // What came while the box was open is taken in now: a quit request among it ends the box's
    // answer as well.
    const bool asked = takeInEvents();
    return quit || asked ? BoxOutcome::Ended : BoxOutcome::Answered;
}
