// The page's own keys: the touch controls (and the page's gamepad watch) press and release keys
// here, and they reach the program as SDL key events in the queue the keyboard fills, so that no
// screen, rule or recording can tell a finger from a key.
#include <SDL.h>
#include <emscripten.h>

#include "platform/win_types.h"

namespace {

struct PageKey {
    int virtualKey;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
};

// The keys the page's controls have: the cursor keys, Enter, Space, Esc, P and the hot keys.
constexpr PageKey PageKeys[] = {
    {VK_LEFT, SDL_SCANCODE_LEFT, SDLK_LEFT},       {VK_UP, SDL_SCANCODE_UP, SDLK_UP},
    {VK_RIGHT, SDL_SCANCODE_RIGHT, SDLK_RIGHT},    {VK_DOWN, SDL_SCANCODE_DOWN, SDLK_DOWN},
    {VK_RETURN, SDL_SCANCODE_RETURN, SDLK_RETURN}, {VK_SPACE, SDL_SCANCODE_SPACE, SDLK_SPACE},
    {VK_ESCAPE, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE}, {'P', SDL_SCANCODE_P, SDLK_p},
    {VK_F1, SDL_SCANCODE_F1, SDLK_F1},             {VK_F2, SDL_SCANCODE_F2, SDLK_F2},
    {VK_F3, SDL_SCANCODE_F3, SDLK_F3},             {VK_F8, SDL_SCANCODE_F8, SDLK_F8},
    {VK_F9, SDL_SCANCODE_F9, SDLK_F9},             {VK_F11, SDL_SCANCODE_F11, SDLK_F11},
};

}  // namespace

// Presses (down != 0) or releases the key with this virtual-key code; 1 when it was queued, 0 for
// a key the controls do not have or a full queue.
extern "C" EMSCRIPTEN_KEEPALIVE int trazo_page_key(int virtualKey, int down) {
    for (const PageKey& key : PageKeys) {
        if (key.virtualKey != virtualKey) continue;
        SDL_Event event{};
        event.type = down != 0 ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.timestamp = SDL_GetTicks();
        event.key.state = down != 0 ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key.scancode;
        event.key.keysym.sym = key.keycode;
        return SDL_PushEvent(&event) == 1 ? 1 : 0;
    }
    return 0;
}
