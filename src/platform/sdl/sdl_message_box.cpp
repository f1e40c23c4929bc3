/*
 * Builds the description SDL needs for a message box of the game's type. The description points at
 * the caller's text and caption, so those strings must outlive the object, and at buttons_ inside
 * it, which is why copying is deleted.
 */
#include "platform/sdl/sdl_message_box.h"

// The low four bits of type pick the buttons and the next four pick the icon; any other button
// code gives OK alone.
SdlBoxData::SdlBoxData(const std::string& text, const std::string& caption, UINT type,
                       SDL_Window* owner)
    : withCancel_((type & 0x0F) == MB_OKCANCEL),
      buttons_{{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
               {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}},
      data_{(type & 0xF0) == MB_ICONEXCLAMATION ? Uint32{SDL_MESSAGEBOX_WARNING}
                                                : Uint32{SDL_MESSAGEBOX_INFORMATION},
            owner,
            caption.c_str(),
            text.c_str(),
            withCancel_ ? 2 : 1,
            buttons_,
            nullptr} {
    // With OK alone, Esc answers OK too.
    if (!withCancel_) buttons_[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
}
