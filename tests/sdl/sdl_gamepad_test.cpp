// A game controller, attached as SDL's virtual joystick: its buttons and left stick are the keys
// the screens poll, the key-release waits see them let go, and the hot keys stay on the keyboard.
#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/main_loop.h"
#include "display/display.h"
#include "game/player.h"
#include "platform/backend.h"
#include "platform/win_api.h"
#include "screens/game_flow.h"
#include "screens/title.h"

namespace {

class SdlGamepadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL), 1);
    }
    static void TearDownTestSuite() { ShutDownDisplay(); }

    // Plugged in while the program runs.
    void SetUp() override {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        pad_ = SDL_JoystickOpen(device_);
        ASSERT_NE(pad_, nullptr) << SDL_GetError();
        // A test before these may have closed the shared window: its quit, still arriving, must
        // not end the waits of the screens these tests drive.
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        ForgetQuitRequest();
    }
    void TearDown() override {
        SDL_JoystickClose(pad_);
        SDL_JoystickDetachVirtual(device_);
        IsKeyDown(VK_RETURN);  // the unplugging seen
    }

    void Set(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(pad_, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void Tilt(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(pad_, axis, value);
    }

    // Pressed now and let go by SDL's timer thread a moment later, while the screen's procedure
    // waits in the game's thread for the release.
    void PressDuring(SDL_GameControllerButton button, StateProcedure procedure) {
        Set(button, true);
        held_ = button;
        const SDL_TimerID timer = SDL_AddTimer(
            250,
            [](Uint32, void* self) -> Uint32 {
                auto* test = static_cast<SdlGamepadTest*>(self);
                test->Set(test->held_, false);
                return 0;
            },
            this);
        procedure();
        SDL_RemoveTimer(timer);
    }

    int device_ = -1;
    SDL_Joystick* pad_ = nullptr;
    SDL_GameControllerButton held_ = SDL_CONTROLLER_BUTTON_INVALID;
};

TEST_F(SdlGamepadTest, ButtonsAndTheLeftStickAreTheGamesKeys) {
    const struct {
        SDL_GameControllerButton button;
        int key;
    } buttons[] = {{SDL_CONTROLLER_BUTTON_DPAD_LEFT, VK_LEFT},
                   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VK_RIGHT},
                   {SDL_CONTROLLER_BUTTON_DPAD_UP, VK_UP},
                   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, VK_DOWN},
                   {SDL_CONTROLLER_BUTTON_A, VK_RETURN},
                   {SDL_CONTROLLER_BUTTON_START, VK_RETURN},
                   {SDL_CONTROLLER_BUTTON_B, VK_ESCAPE},
                   {SDL_CONTROLLER_BUTTON_BACK, VK_ESCAPE},
                   {SDL_CONTROLLER_BUTTON_Y, 'P'}};
    for (const auto& c : buttons) {
        Set(c.button, true);
        EXPECT_EQ(IsKeyDown(c.key), 1) << SDL_GameControllerGetStringForButton(c.button);
        Set(c.button, false);
        EXPECT_EQ(IsKeyDown(c.key), 0) << SDL_GameControllerGetStringForButton(c.button);
    }
    const struct {
        SDL_GameControllerAxis axis;
        Sint16 value;
        int key;  // 0: no key
    } stick[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, VK_LEFT}, {SDL_CONTROLLER_AXIS_LEFTX, 32767, VK_RIGHT},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, VK_UP},   {SDL_CONTROLLER_AXIS_LEFTY, 32767, VK_DOWN},
        {SDL_CONTROLLER_AXIS_LEFTX, 8000, 0},  // resting a little off centre
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0}};
    for (const auto& c : stick) {
        Tilt(c.axis, c.value);
        for (const int key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN})
            EXPECT_EQ(IsKeyDown(key), key == c.key ? 1 : 0) << c.axis << " at " << c.value;
        Tilt(c.axis, 0);
        EXPECT_EQ(IsKeyDown(c.key), 0);
    }
    // Buttons make no key-down messages: the hot keys, carried by those, stay on the keyboard.
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(msg.message, UINT{WM_KEYDOWN});
}

TEST_F(SdlGamepadTest, UnpluggingLetsGoOfItsButtons) {
    Set(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    ASSERT_EQ(IsKeyDown(VK_LEFT), 1);
    SDL_JoystickClose(pad_);
    SDL_JoystickDetachVirtual(device_);
    EXPECT_EQ(IsKeyDown(VK_LEFT), 0);
    SetUp();  // plugged in again: a new controller that works at once
    Set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(IsKeyDown(VK_RIGHT), 1);
    Set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
}

// Four controllers are open at a time; a fifth, plugged in meanwhile, is taken as soon as one of
// the four is unplugged.
TEST_F(SdlGamepadTest, AFifthControllerIsOpenedWhenOneOfFourLeaves) {
    std::vector<std::pair<int, SDL_Joystick*>> more;  // device index, joystick
    for (int i = 0; i < 4; ++i) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Another pad";
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        more.emplace_back(device, SDL_JoystickOpen(device));
        ASSERT_NE(more.back().second, nullptr);
        IsKeyDown(VK_LEFT);  // each plugging seen in its turn
    }
    SDL_Joystick* fifth = more.back().second;
    SDL_JoystickSetVirtualButton(fifth, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    EXPECT_EQ(IsKeyDown(VK_LEFT), 0);  // no room for it yet
    // Device indexes move up as others leave: each is found by its instance.
    const auto unplug = [](SDL_Joystick* pad) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
        SDL_JoystickClose(pad);
        for (int device = 0; device < SDL_NumJoysticks(); ++device)
            if (SDL_JoystickGetDeviceInstanceID(device) == id) SDL_JoystickDetachVirtual(device);
    };
    unplug(more[0].second);
    EXPECT_EQ(IsKeyDown(VK_LEFT), 1);
    SDL_JoystickSetVirtualButton(fifth, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_RELEASED);
    EXPECT_EQ(IsKeyDown(VK_LEFT), 0);
    for (size_t i = 1; i < more.size(); ++i) unplug(more[i].second);
}

// On the title and the menu B does nothing (Esc there would leave the program); Back is Esc
// everywhere, and in the game B is Esc again.
TEST_F(SdlGamepadTest, BIsNoEscOnTheTitleAndTheMenuButInTheGame) {
    ShowTitle();
    Set(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(IsKeyDown(VK_ESCAPE), 0);
    StateProc();
    EXPECT_EQ(StateProc, &TitleProc);
    Set(SDL_CONTROLLER_BUTTON_B, false);
    PressDuring(SDL_CONTROLLER_BUTTON_A, StateProc);
    ASSERT_EQ(StateProc, &MenuStartProc);
    Set(SDL_CONTROLLER_BUTTON_B, true);
    StateProc();
    EXPECT_EQ(StateProc, &MenuStartProc);  // not the farewell slideshow
    Set(SDL_CONTROLLER_BUTTON_B, false);
    Set(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(IsKeyDown(VK_ESCAPE), 1);
    Set(SDL_CONTROLLER_BUTTON_BACK, false);
    PressDuring(SDL_CONTROLLER_BUTTON_A, StateProc);
    ASSERT_EQ(StateProc, &GameFrame);
    Set(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(IsKeyDown(VK_ESCAPE), 1);
    Set(SDL_CONTROLLER_BUTTON_B, false);
    ReleaseGame();
}

// Through the title and the menu to a game with the d-pad and A, then steering the player.
TEST_F(SdlGamepadTest, TheDpadAndAChooseAMenuEntryAndMoveThePlayer) {
    ShowTitle();
    ASSERT_EQ(StateProc, &TitleProc);
    PressDuring(SDL_CONTROLLER_BUTTON_A, StateProc);
    ASSERT_EQ(StateProc, &MenuStartProc);
    PressDuring(SDL_CONTROLLER_BUTTON_DPAD_DOWN, StateProc);
    ASSERT_EQ(StateProc, &MenuCreditsProc);
    PressDuring(SDL_CONTROLLER_BUTTON_DPAD_UP, StateProc);
    ASSERT_EQ(StateProc, &MenuStartProc);
    PressDuring(SDL_CONTROLLER_BUTTON_A, StateProc);
    ASSERT_EQ(StateProc, &GameFrame);

    const int32_t startX = PlayerX, startY = PlayerY;
    Set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    const DWORD start = timeGetTime();
    while (timeGetTime() - start < 300) GameFrame();
    Set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_GT(PlayerX, startX + 10);  // three steps a frame, a frame each 25 ms
    EXPECT_EQ(PlayerY, startY);
    const int32_t stoppedX = PlayerX;
    const DWORD after = timeGetTime();
    while (timeGetTime() - after < 100) GameFrame();
    EXPECT_EQ(PlayerX, stoppedX);
    ReleaseGame();
}

}  // namespace
