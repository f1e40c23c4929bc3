#include "platform/key_state.h"

#include "platform/backend.h"
#include "platform/win_api.h"

KeyPollTap KeyPollFilter = nullptr;

// The top bit of the asynchronous state is "down now"; the low bit (pressed since the last query)
// is ignored.
int IsKeyDown(int virtualKey) {
    const int down = GetAsyncKeyState(virtualKey) < 0 ? 1 : 0;
    return KeyPollFilter != nullptr ? KeyPollFilter(virtualKey, down) : down;
}

void SetPadBIsEscape(bool escape) { Backend::SetPadBIsEscape(escape); }
