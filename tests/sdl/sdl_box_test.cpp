// Message boxes in a real X server without a window manager (run under Xvfb by its own ctest
// entry; skipped on the dummy driver): the box has the keyboard while it is open, the game's
// window has it back afterwards, and closing the game's window while a box is open ends the box
// and leaves no process of it behind.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

// After GoogleTest, whose names Xlib's macros (None, Bool) would spoil.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "display/display.h"
#include "platform/backend.h"
#include "platform/win_api.h"

namespace {

Window GameWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SDL_GetWindowFromID(1), &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

// The box's window: a shown window of the desktop that belongs to the game's.
Window FindBox(Display* display, Window game) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    Window box = 0;
    for (unsigned i = 0; i < count; ++i) {
        Window owner = 0;
        XWindowAttributes attributes;
        if (XGetTransientForHint(display, children[i], &owner) && owner == game &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            box = children[i];
    }
    if (children != nullptr) XFree(children);
    return box;
}

Window Focus(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

TEST(SdlBoxTest, TheBoxHasTheKeyboardAndClosingTheWindowEndsIt) {
    ASSERT_EQ(InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL), 1);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) {
        ShutDownDisplay();
        GTEST_SKIP() << "needs an X server";
    }
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    const Window game = GameWindow();
    ASSERT_NE(game, 0u);
    // Without a window manager nobody else hands out the keyboard: the game's window has it.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(IgnoreErrors);
    XSetInputFocus(display, game, RevertToParent, CurrentTime);
    XSync(display, False);

    // What a window manager sends when the player closes the window, once the box is up.
    std::atomic<unsigned long> boxFocused{0};
    std::thread closer([&] {
        Window box = 0;
        for (int i = 0; i < 500 && (box == 0 || Focus(display) != box); ++i) {
            SDL_Delay(10);
            box = FindBox(display, game);
        }
        boxFocused = box != 0 && Focus(display) == box ? box : 0;
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = game;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, game, False, NoEventMask, &close);
        XSync(display, False);
    });
    const int answer = MessageBoxA(AppWindow, "Close the game's window", "Test", MB_OKCANCEL);
    closer.join();
    EXPECT_NE(boxFocused.load(), 0u) << "the box never had the keyboard";
    EXPECT_EQ(answer, IDCANCEL);  // closed without a button
    EXPECT_EQ(Focus(display), game);
    int destroys = 0;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) destroys += msg.message == WM_DESTROY;
    EXPECT_EQ(destroys, 1);
    // No process of the box is left, not even one waiting to be reaped.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // Asked to quit, the program shows no further box (one would wait here for a button).
    EXPECT_EQ(MessageBoxA(AppWindow, "Never shown", "Test", MB_OK), IDOK);
    XCloseDisplay(display);
    ShutDownDisplay();
    // The tests after this one use the same window: its waits must not end for this quit.
    ForgetQuitRequest();
}

}  // namespace
