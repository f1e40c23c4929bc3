#include "screens/screen.h"

#include "platform/win_api.h"

StateProcedure StateProc = nullptr;
uint8_t IsEnglish = 1;

bool AnyKeyDown(std::initializer_list<int> virtualKeys) {
    for (int key : virtualKeys)
        if (IsKeyDown(key)) return true;
    return false;
}

void WaitForKeysUp(std::initializer_list<int> virtualKeys) {
    // A quit request ends the wait: the window procedure hears it once the screen returns.
    while (!QuitRequested() && AnyKeyDown(virtualKeys)) {
    }
}
