// Message boxes of the SDL back end. The box is shown by a process of its own (the program started
// again from its own file, held open since the start, so that no /proc is needed), while the
// program's thread keeps taking in its events: a quit request (SIGTERM, Ctrl+C, the window closed)
// ends the box and the program at once, and the box's process, and whatever it starts, never
// outlives the program. Without a window manager the box gets the keyboard while it is open and
// the game's window gets it back afterwards.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/win_types.h"

// The box in this process, as SDL shows it; false when none can be shown. Texts are UTF-8. Only
// the box's own process (and a web page) shows one so: it waits until the box is answered.
bool ShowBoxHere(const std::string& text, const std::string& caption, UINT type, SDL_Window* owner,
                 int* pressed);

// SDL's box for a box of the game's type: the icon it asks for, OK (Enter and Esc) or OK (Enter)
// and Cancel (Esc). The box closed without a button answers Unanswered().
class SdlBoxData {
public:
    SdlBoxData(const std::string& text, const std::string& caption, UINT type, SDL_Window* owner);
    SdlBoxData(const SdlBoxData&) = delete;
    SdlBoxData& operator=(const SdlBoxData&) = delete;
    const SDL_MessageBoxData& Data() const { return data_; }
    int Unanswered() const { return withCancel_ ? IDCANCEL : IDOK; }

private:
    bool withCancel_;
    SDL_MessageBoxButtonData buttons_[2];
    SDL_MessageBoxData data_;
};

enum class BoxOutcome {
    Answered,  // a button, or the box closed without one
    Ended,     // by a quit request
    NotShown,  // no process of its own could be started: show it here
    Failed,    // its process could show no box
};

// The box in a process of its own, over the owner's X window where there is one. takeInEvents runs every few
// milliseconds while the box is open and returns true once the program has been asked to quit:
// the box is then ended.
BoxOutcome ShowBoxAside(const std::string& text, const std::string& caption, UINT type,
                        SDL_Window* owner, const std::function<bool()>& takeInEvents, int* pressed);
