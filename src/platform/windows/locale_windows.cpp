// The user's language on Windows: the language of the Windows display (German shows German texts).
// Only German and English texts exist.
#include "platform/win_api.h"
#include "platform/windows/win32_system.h"

LANGID GetUserDefaultLangID() {
    return (win32::DisplayLanguage() & 0x3FF) == LANG_GERMAN ? LANGID_GERMAN_GERMANY
                                                             : LANGID_ENGLISH_US;
}
