// The program's message queue and its one window. Back ends feed the queue when they pump their
// events; the main loop peeks, fetches and dispatches from it.
//
// A key-down message carries the key's repeat count in the low word of lParam and, in bit 30,
// whether the key was already down. Auto-repeat of a key whose key-down message is still unread is
// counted in that message instead of queued again, so that a key held while nobody reads messages
// (a screen waiting for a key to be let go) leaves one message, not one per repeat. While a
// message box is open the keyboard is the box's: no key-down reaches the window's queue.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>

#include "platform/backend.h"
#include "platform/resting.h"
#include "platform/win_api.h"

struct WindowObject {
    WNDPROC procedure = nullptr;
    std::string title;
    bool destroyed = false;
};

namespace {

std::deque<MSG> Queue;
WindowObject TheWindow;
bool WindowExists = false;
WNDCLASSA RegisteredClass{};
std::string RegisteredClassName;
int CursorCount = 0;
bool BoxHasKeyboard = false;
bool QuitPosted = false;

// How often the program asked for each key's state (and, last, for the clock) since it last looked
// at its messages. Asked more often than a frame ever asks, the same question is a loop waiting
// for an answer to change: the back end may rest before it answers.
std::array<int, 257> AskedSinceMessages{};
constexpr int ClockQuestion = 256;
constexpr int AsksOfAFrame = 4;

void Ask(int question) {
    int& asked = AskedSinceMessages[static_cast<size_t>(question)];
    if (asked <= AsksOfAFrame) ++asked;
    if (asked > AsksOfAFrame) Backend::PollRest();
}

void MessagesLookedAt() { AskedSinceMessages.fill(0); }

constexpr LPARAM RepeatCountMask = 0xFFFF;
constexpr LPARAM WasDownFlag = LPARAM{1} << 30;

// Adds an auto-repeat to the newest key-down in the queue when that is the same key's; false when
// the repeat needs a message of its own.
bool MergedIntoUnreadKeyDown(const MSG& repeat) {
    const auto newest = std::find_if(Queue.rbegin(), Queue.rend(), [](const MSG& queued) {
        return queued.message == WM_KEYDOWN;
    });
    if (newest == Queue.rend() || newest->wParam != repeat.wParam) return false;
    const LPARAM count =
        (newest->lParam & RepeatCountMask) + std::max<LPARAM>(repeat.lParam & RepeatCountMask, 1);
    newest->lParam = (newest->lParam & ~RepeatCountMask) | std::min(count, RepeatCountMask);
    return true;
}

}  // namespace

void PostToQueue(const MSG& msg) {
    Resting::InputArrived();
    if (msg.message == WM_KEYDOWN) {
        if (BoxHasKeyboard) return;
        if ((msg.lParam & WasDownFlag) != 0 && MergedIntoUnreadKeyDown(msg)) return;
    }
    if (msg.message == WM_DESTROY) {
        // A window is destroyed once, whether closed by the user or by a signal.
        if (!WindowExists || TheWindow.destroyed) return;
        TheWindow.destroyed = true;
    }
    Queue.push_back(msg);
}

HWND MainWindow() { return WindowExists ? &TheWindow : nullptr; }

void ResetMessageQueue() {
    Queue.clear();
    TheWindow = WindowObject{};
    WindowExists = false;
    RegisteredClass = WNDCLASSA{};
    RegisteredClassName.clear();
    CursorCount = 0;
    BoxHasKeyboard = false;
    QuitPosted = false;
    MessagesLookedAt();
    Resting::Reset();
}

void ForgetQuitRequest() {
    QuitPosted = false;
    TheWindow.destroyed = false;
    Queue.erase(std::remove_if(Queue.begin(), Queue.end(),
                               [](const MSG& msg) {
                                   return msg.message == WM_QUIT || msg.message == WM_DESTROY;
                               }),
                Queue.end());
}

WORD RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr) return 0;
    RegisteredClass = *windowClass;
    RegisteredClassName = windowClass->lpszClassName;
    RegisteredClass.lpszClassName = RegisteredClassName.c_str();
    return 1;
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int, int, int,
                     int, HWND, void*, HINSTANCE, void*) {
    // The program has one window, of the one class it registered.
    if (className == nullptr || RegisteredClassName != className || WindowExists) return nullptr;
    // A new window starts a new run of the program: no quit is asked of it yet.
    TheWindow = WindowObject{};
    QuitPosted = false;
    TheWindow.procedure = RegisteredClass.lpfnWndProc;
    TheWindow.title = title ? title : "";
    WindowExists = true;
    Backend::CreateMainWindow(TheWindow.title);
    if (style & WS_VISIBLE) Backend::ShowMainWindow();
    return &TheWindow;
}

BOOL ShowWindow(HWND window, int) {
    if (window == nullptr || window != MainWindow()) return 0;
    Backend::ShowMainWindow();
    return 1;
}

BOOL UpdateWindow(HWND window) {
    // Our window has no client area of its own to paint: the front buffer is all it shows.
    return window != nullptr && window == MainWindow();
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

int GetSystemMetrics(int index) {
    int width = 0, height = 0;
    Backend::DesktopSize(&width, &height);
    if (index == SM_CXSCREEN) return width;
    if (index == SM_CYSCREEN) return height;
    return 0;
}

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeFlags) {
    MessagesLookedAt();
    Backend::PumpEvents();
    if (Queue.empty()) {
        // The screen's procedure runs next: first the loop rests while nothing can change for it.
        // What ended the rest reaches the procedure's first poll, as when it came during a run.
        Resting::BeforeNextRun();
        return 0;
    }
    if (msg) *msg = Queue.front();
    if (removeFlags & PM_REMOVE) Queue.pop_front();
    return 1;
}

BOOL GetMessageA(MSG* msg, HWND, UINT, UINT) {
    MessagesLookedAt();
    Backend::PumpEvents();
    while (Queue.empty()) {
        Backend::WaitForEvent();
        Backend::PumpEvents();
    }
    MSG next = Queue.front();
    Queue.pop_front();
    if (msg) *msg = next;
    return next.message == WM_QUIT ? 0 : 1;
}

// Our queue carries no character messages, so there is nothing to translate.
BOOL TranslateMessage(const MSG*) { return 0; }

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr || msg->hwnd != MainWindow()) return 0;
    if (TheWindow.procedure == nullptr) return 0;
    return TheWindow.procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
    QuitPosted = true;
    PostToQueue(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

BOOL WaitMessage() {
    MessagesLookedAt();
    Backend::PumpEvents();
    while (Queue.empty()) {
        Backend::WaitForEvent();
        Backend::PumpEvents();
    }
    return 1;
}

bool QuitRequested() { return QuitPosted || TheWindow.destroyed; }

SHORT GetAsyncKeyState(int virtualKey) {
    Resting::KeyAsked();
    Ask(virtualKey & 0xFF);
    Backend::PumpEvents();
    return Backend::KeyIsDown(virtualKey) ? static_cast<SHORT>(0x8000) : 0;
}

DWORD timeGetTime() {
    Ask(ClockQuestion);
    Backend::PumpEvents();
    const DWORD now = Backend::Milliseconds();
    Resting::ClockAsked(now);
    return now;
}

int ShowCursor(BOOL show) {
    CursorCount += show ? 1 : -1;
    Backend::SetCursorVisible(CursorCount >= 0);
    return CursorCount;
}

void* SetCursor(void* cursor) {
    // The game only ever asks for no cursor over its window.
    if (cursor == nullptr) Backend::SetCursorVisible(false);
    return nullptr;
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    // Once the program has been asked to quit, no box holds it up: the box is answered as one
    // closed without a button, and the quit goes on.
    if (TheWindow.destroyed) return (type & 0x0F) == MB_OKCANCEL ? IDCANCEL : IDOK;
    // The back end takes in what happened while the box was open before it returns.
    BoxHasKeyboard = true;
    const int answer = Backend::ShowMessageBox(text ? text : "", caption ? caption : "", type);
    BoxHasKeyboard = false;
    return answer;
}
