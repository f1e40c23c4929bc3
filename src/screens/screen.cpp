#include "screens/screen.h"

StateProcedure StateProc = nullptr;
uint8_t IsEnglish = 1;

bool AnyKeyDown(std::initializer_list<int> virtualKeys) {
    for (int key : virtualKeys)
        if (IsKeyDown(key)) return true;
    return false;
}

void WaitForKeysUp(std::initializer_list<int> virtualKeys) {
    while (AnyKeyDown(virtualKeys)) {
    }
}
