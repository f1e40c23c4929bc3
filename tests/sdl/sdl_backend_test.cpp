// The SDL back end with SDL's dummy video driver: SDL events become the program's messages and key
// state, without dispatching, and the display comes up.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/main_loop.h"
#include "display/display.h"
#include "platform/backend.h"
#include "platform/win_api.h"

namespace {

class SdlBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL), 1);
    }
    static void TearDownTestSuite() { ShutDownDisplay(); }
    void SetUp() override { Drain(); }

    // Takes every queued message off the queue, without dispatching.
    static std::vector<MSG> Drain() {
        std::vector<MSG> messages;
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) messages.push_back(msg);
        return messages;
    }
    static void PushKey(Uint32 type, SDL_Keycode sym, bool repeat = false, Uint16 mod = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(SDL_GetKeyboardFocus());
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    static void PushWindowEvent(Uint8 kind) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
};

TEST_F(SdlBackendTest, TheDisplayIsUpIn565) {
    ASSERT_NE(FrontBuffer, nullptr);
    EXPECT_EQ(GreenBits, 6);
    ClearBackBuffer(0x1234);
    Present();
    EXPECT_EQ(ReadPixel(FrontBuffer, 5, 5), 0x1234);
}

TEST_F(SdlBackendTest, KeyStateFollowsEventsAtEveryPollWhileMessagesStayQueued) {
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    EXPECT_EQ(IsKeyDown(VK_ESCAPE), 1);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE, true);  // auto-repeat
    EXPECT_EQ(IsKeyDown(VK_ESCAPE), 1);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE, true);
    PushKey(SDL_KEYUP, SDLK_ESCAPE);
    EXPECT_EQ(IsKeyDown(VK_ESCAPE), 0);  // a busy-wait sees the release
    // The key-down is still there for the window procedure, once: the repeats that came while it
    // was unread are counted in it.
    const std::vector<MSG> messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_KEYDOWN);
    EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(messages[0].lParam, 3);  // three key-downs, the first of a key that was up
    // A repeat after the message was read is a message of its own.
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    EXPECT_EQ(Drain().size(), 1u);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE, true);
    PushKey(SDL_KEYUP, SDLK_ESCAPE);
    const std::vector<MSG> repeat = Drain();
    ASSERT_EQ(repeat.size(), 1u);
    EXPECT_EQ(repeat[0].lParam, 1 | LPARAM{1} << 30);
}

// A message box has the keyboard while it is open: what reached the window meanwhile (taken in
// when the box closes) moves the key table, releases included, but queues no key-down.
TEST_F(SdlBackendTest, KeysPressedWhileABoxIsOpenQueueNothingButTheKeyTableFollowsThem) {
    // The dummy driver shows no box: its text goes to standard error and it closes at once. A
    // real one would wait for a button.
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "dummy") != 0) GTEST_SKIP();
    PushKey(SDL_KEYDOWN, SDLK_LEFT);
    EXPECT_EQ(IsKeyDown(VK_LEFT), 1);
    Drain();
    PushKey(SDL_KEYDOWN, SDLK_LEFT, true);
    PushKey(SDL_KEYUP, SDLK_LEFT);
    PushKey(SDL_KEYDOWN, SDLK_F1);
    PushKey(SDL_KEYDOWN, SDLK_F1, true);
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    PushKey(SDL_KEYUP, SDLK_SPACE);
    EXPECT_EQ(MessageBoxA(nullptr, "Keys while a box is open", "Test", MB_OK), IDOK);
    EXPECT_EQ(IsKeyDown(VK_LEFT), 0);
    EXPECT_EQ(IsKeyDown(VK_F1), 1);
    EXPECT_EQ(IsKeyDown(VK_SPACE), 0);
    for (const MSG& msg : Drain()) EXPECT_NE(msg.message, WM_KEYDOWN) << msg.wParam;
    // Once it is closed the window has the keyboard again.
    PushKey(SDL_KEYDOWN, SDLK_F1, true);
    PushKey(SDL_KEYUP, SDLK_F1);
    EXPECT_EQ(IsKeyDown(VK_F1), 0);
    const std::vector<MSG> messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(VK_F1));
}

TEST_F(SdlBackendTest, KeysMapToVirtualKeyCodes) {
    const struct {
        SDL_Keycode sym;
        int key;
    } cases[] = {{SDLK_LEFT, VK_LEFT},     {SDLK_UP, VK_UP},
                 {SDLK_RIGHT, VK_RIGHT},   {SDLK_DOWN, VK_DOWN},
                 {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
                 {SDLK_SPACE, VK_SPACE},   {SDLK_p, 'P'},
                 {SDLK_F1, VK_F1},         {SDLK_F2, VK_F2},
                 {SDLK_F8, VK_F8},         {SDLK_F9, VK_F9},
                 {SDLK_F11, VK_F11},       {SDLK_ESCAPE, VK_ESCAPE}};
    for (const auto& c : cases) {
        PushKey(SDL_KEYDOWN, c.sym);
        EXPECT_EQ(IsKeyDown(c.key), 1) << SDL_GetKeyName(c.sym);
        PushKey(SDL_KEYUP, c.sym);
        EXPECT_EQ(IsKeyDown(c.key), 0) << SDL_GetKeyName(c.sym);
        const std::vector<MSG> messages = Drain();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(c.key));
    }
}

TEST_F(SdlBackendTest, FocusBecomesActivation) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // no change, no message
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    const std::vector<MSG> messages = Drain();
    std::vector<WPARAM> activations;
    for (const MSG& msg : messages)
        if (msg.message == WM_ACTIVATEAPP) activations.push_back(msg.wParam);
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[0], 0u);
    EXPECT_EQ(activations[1], 1u);
}

// What the running game draws straight into the front buffer reaches the window while a screen
// busy-waits inside its call, polling only the clock.
TEST_F(SdlBackendTest, TheFrontBufferIsShownDuringABusyWait) {
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (window == nullptr) window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    ASSERT_NE(renderer, nullptr);
    int width = 0, height = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &width, &height), 0);
    const auto centre = [&] {
        SDL_RenderSetLogicalSize(renderer, 0, 0);  // read in window pixels
        Uint32 pixel = 0;
        const SDL_Rect rect{width / 2, height / 2, 1, 1};
        SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGB888, &pixel, 4);
        SDL_RenderSetLogicalSize(renderer, 640, 480);
        return pixel & 0xFFFFFF;
    };
    FillSurfaceRect(FrontBuffer, 0, 0, 640, 480, MakeColour16(255, 0, 0));
    const DWORD start = timeGetTime();
    while (timeGetTime() - start < 60) {
    }
    // Red, then blue (the low bits depend on how the renderer widens 565 pixels).
    EXPECT_EQ(centre() & 0xF0F0F0u, 0xF00000u);
    FillSurfaceRect(FrontBuffer, 0, 0, 640, 480, MakeColour16(0, 0, 255));
    const DWORD again = timeGetTime();
    while (timeGetTime() - again < 60) {
    }
    EXPECT_EQ(centre() & 0xF0F0F0u, 0x0000F0u);
}

// Alt+Enter switches to a resizable 4:3 window and back to full screen; the game never sees an
// Enter from it, while Enter alone still reaches the game.
TEST_F(SdlBackendTest, AltEnterSwitchesBetweenFullScreenAndAWindow) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    const auto flags = [&] { return SDL_GetWindowFlags(window); };
    ASSERT_EQ(flags() & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});

    PushKey(SDL_KEYDOWN, SDLK_RETURN, false, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDLK_RETURN, true, KMOD_LALT);  // held: auto-repeat switches nothing
    EXPECT_EQ(IsKeyDown(VK_RETURN), 0);
    EXPECT_EQ(flags() & SDL_WINDOW_FULLSCREEN, 0u);
    // The dummy driver keeps no border or resize state; the test runs under X as well.
    const bool dummy = SDL_strcmp(SDL_GetCurrentVideoDriver(), "dummy") == 0;
    if (!dummy) {
        EXPECT_NE(flags() & SDL_WINDOW_RESIZABLE, 0u);
        EXPECT_EQ(flags() & SDL_WINDOW_BORDERLESS, 0u);
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width * 3, height * 4) << width << "x" << height;
    EXPECT_GE(width, 640);  // the dummy driver's desktop has room for the game's own size
    PushKey(SDL_KEYUP, SDLK_RETURN);

    PushKey(SDL_KEYDOWN, SDLK_KP_ENTER, false, KMOD_RALT);
    EXPECT_EQ(IsKeyDown(VK_RETURN), 0);
    EXPECT_EQ(flags() & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
    if (!dummy) {
        EXPECT_EQ(flags() & SDL_WINDOW_RESIZABLE, 0u);
    }
    PushKey(SDL_KEYUP, SDLK_KP_ENTER);
    for (const MSG& msg : Drain())
        EXPECT_FALSE(msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_RETURN));

    PushKey(SDL_KEYDOWN, SDLK_RETURN);
    EXPECT_EQ(IsKeyDown(VK_RETURN), 1);
    PushKey(SDL_KEYUP, SDLK_RETURN);
    EXPECT_EQ(flags() & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
}

// An Enter that began as Alt+Enter stays the window's until it is let go: Alt released first, its
// auto-repeat reaches the game neither as a key held nor as a key-down. Let go, Enter is the
// game's again.
TEST_F(SdlBackendTest, AnEnterPressedWithAltStaysTheWindowsUntilReleased) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    const auto fullScreen = [&] {
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    };
    const bool before = fullScreen();
    for (const SDL_Keycode enter : {SDLK_RETURN, SDLK_KP_ENTER}) {
        PushKey(SDL_KEYDOWN, enter, false, KMOD_LALT);
        PushKey(SDL_KEYDOWN, enter, true, KMOD_LALT);
        PushKey(SDL_KEYDOWN, enter, true);  // Alt let go, Enter still held
        PushKey(SDL_KEYDOWN, enter, true);
        EXPECT_EQ(IsKeyDown(VK_RETURN), 0) << enter;
        for (const MSG& msg : Drain()) EXPECT_NE(msg.message, WM_KEYDOWN) << enter;
        PushKey(SDL_KEYUP, enter);
        EXPECT_EQ(IsKeyDown(VK_RETURN), 0) << enter;
        PushKey(SDL_KEYDOWN, enter);
        EXPECT_EQ(IsKeyDown(VK_RETURN), 1) << enter;
        PushKey(SDL_KEYUP, enter);
        int enters = 0;
        for (const MSG& msg : Drain())
            enters += msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_RETURN);
        EXPECT_EQ(enters, 1) << enter;
    }
    EXPECT_EQ(fullScreen(), before);  // switched twice
}

// Last, because the window is gone afterwards.
TEST_F(SdlBackendTest, ZZClosingOrAQuitSignalDestroysTheWindowOnce) {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);  // what SDL sends on SIGTERM and SIGINT
    const std::vector<MSG> messages = Drain();
    int destroys = 0;
    for (const MSG& msg : messages) destroys += msg.message == WM_DESTROY;
    EXPECT_EQ(destroys, 1);
    // The tests after this one use the same window: its waits must not end for this quit.
    ForgetQuitRequest();
}

}  // namespace
