#include "platform/key_state.h"

#include "platform/backend.h"
#include "platform/win_api.h"

// The top bit of the asynchronous state is "down now"; the low bit (pressed since the last query)
// is ignored.
int IsKeyDown(int virtualKey) { return GetAsyncKeyState(virtualKey) < 0 ? 1 : 0; }

void SetPadBIsEscape(bool escape) { Backend::SetPadBIsEscape(escape); }
