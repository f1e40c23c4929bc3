// Message boxes in a web page: the page's own modal dialog. The program waits for the answer as it
// waits for a native box, giving the browser its turn meanwhile so that the page can show the
// dialog and hear the player's Enter or click. A page without the dialog gets the browser's own
// alert or confirm, which wait by themselves.
#include <emscripten.h>

#include "platform/sdl/sdl_message_box.h"

namespace {

constexpr int AnswerPending = -1;
constexpr int PollMilliseconds = 20;

}  // namespace

bool ShowBoxHere(const std::string& text, const std::string& caption, UINT type, SDL_Window*,
                 int* pressed) {
    const bool withCancel = (type & 0x0F) == MB_OKCANCEL;
    // IDOK (1) or IDCANCEL (2) at once, or AnswerPending while the page's dialog is open.
    int answer = EM_ASM_INT(
        {
            const caption = UTF8ToString($0);
            const text = UTF8ToString($1);
            if (Module['trazoShowBox']) {
                Module['trazoBoxAnswer'] = -1;
                Module['trazoShowBox'](caption, text, $2 != 0, function(ok) {
                    Module['trazoBoxAnswer'] = ok ? 1 : 2;
                });
                return Module['trazoBoxAnswer'];
            }
            if ($2) return confirm(caption + "\n\n" + text) ? 1 : 2;
            alert(caption + "\n\n" + text);
            return 1;
        },
        caption.c_str(), text.c_str(), withCancel ? 1 : 0);
    while (answer == AnswerPending) {
        emscripten_sleep(PollMilliseconds);
        answer = EM_ASM_INT({ return Module['trazoBoxAnswer']; });
    }
    *pressed = answer == IDCANCEL && withCancel ? IDCANCEL : IDOK;
    return true;
}

// No process of its own in a page: the box is always the page's, shown here.
BoxOutcome ShowBoxAside(const std::string& text, const std::string& caption, UINT type,
                        SDL_Window* owner, const std::function<bool()>&, int* pressed) {
    return ShowBoxHere(text, caption, type, owner, pressed) ? BoxOutcome::Answered
                                                            : BoxOutcome::Failed;
}
