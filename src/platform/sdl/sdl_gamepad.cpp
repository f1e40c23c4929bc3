#include "platform/sdl/sdl_gamepad.h"

#include <array>

#include "platform/win_types.h"

namespace {

struct ButtonKey {
    SDL_GameControllerButton button;
    int key;
};

constexpr ButtonKey ButtonKeys[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VK_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VK_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, VK_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, VK_DOWN},
    {SDL_CONTROLLER_BUTTON_A, VK_RETURN},
    {SDL_CONTROLLER_BUTTON_START, VK_RETURN},
    {SDL_CONTROLLER_BUTTON_B, VK_ESCAPE},
    {SDL_CONTROLLER_BUTTON_BACK, VK_ESCAPE},
    {SDL_CONTROLLER_BUTTON_Y, 'P'},
};

// Half the stick's travel: a stick resting a little off centre moves nothing.
constexpr Sint16 StickThreshold = 16384;

// Enough for every player who could share one keyboard's game.
constexpr int MaxGamepads = 4;

std::array<SDL_GameController*, MaxGamepads> Gamepads{};
std::array<bool, 256> PadKeys{};
bool BIsEscape = true;

SDL_JoystickID InstanceOf(SDL_GameController* pad) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
}

// The keys held, worked out anew from every open controller's state: a key stays down while any
// button or stick of any controller holds it.
void UpdatePadKeys() {
    PadKeys.fill(false);
    for (SDL_GameController* pad : Gamepads) {
        if (pad == nullptr) continue;
        for (const ButtonKey& mapping : ButtonKeys) {
            if (mapping.button == SDL_CONTROLLER_BUTTON_B && !BIsEscape) continue;
            if (SDL_GameControllerGetButton(pad, mapping.button)) PadKeys[mapping.key] = true;
        }
        const Sint16 x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        const Sint16 y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        if (x <= -StickThreshold) PadKeys[VK_LEFT] = true;
        if (x >= StickThreshold) PadKeys[VK_RIGHT] = true;
        if (y <= -StickThreshold) PadKeys[VK_UP] = true;
        if (y >= StickThreshold) PadKeys[VK_DOWN] = true;
    }
}

void OpenGamepad(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* pad : Gamepads)
        if (pad != nullptr && InstanceOf(pad) == id) return;  // announced twice at start
    for (SDL_GameController*& slot : Gamepads)
        if (slot == nullptr) {
            slot = SDL_GameControllerOpen(deviceIndex);
            return;
        }
}

void CloseGamepad(SDL_JoystickID id) {
    for (SDL_GameController*& pad : Gamepads)
        if (pad != nullptr && InstanceOf(pad) == id) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
}

// Every controller plugged in that is not open yet, while there is room: SDL announces a
// controller once, so one that found no room when it came is taken when another leaves.
void OpenWaitingGamepads() {
    for (int device = 0; device < SDL_NumJoysticks() && OpenGamepadCount() < MaxGamepads; ++device)
        if (SDL_IsGameController(device)) OpenGamepad(device);
}

}  // namespace

int OpenGamepadCount() {
    int open = 0;
    for (SDL_GameController* pad : Gamepads) open += pad != nullptr;
    return open;
}

void SetGamepadBIsEscape(bool escape) {
    BIsEscape = escape;
    UpdatePadKeys();
}

void StartGamepads() { SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); }

bool HandleGamepadEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: OpenGamepad(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseGamepad(event.cdevice.which);
        OpenWaitingGamepads();
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: break;
    default: return false;
    }
    UpdatePadKeys();
    return true;
}

bool GamepadKeyIsDown(int virtualKey) {
    return virtualKey >= 0 && virtualKey < 256 && PadKeys[static_cast<size_t>(virtualKey)];
}

void CloseGamepads() {
    for (SDL_GameController*& pad : Gamepads) {
        if (pad != nullptr) SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    PadKeys.fill(false);
}
