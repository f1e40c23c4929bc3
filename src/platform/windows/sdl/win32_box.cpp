// SDL's message box on Windows, ended by a quit request (win32_box.h). This file includes
// <windows.h> and none of the game's headers.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>

#include "platform/windows/sdl/win32_box.h"

namespace {

std::atomic<DWORD> BoxThread{0};
std::atomic<HWND> BoxOwner{nullptr};
std::atomic<bool> QuitDuringBox{false};

// Asks every box window of the box's thread to close as by Esc or its close button; posted, so it
// may come from any thread.
BOOL CALLBACK CloseIfBox(HWND window, LPARAM) {
    if (window != BoxOwner.load() && IsWindowVisible(window))
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

void EndBoxes() {
    QuitDuringBox = true;
    const DWORD thread = BoxThread.load();
    if (thread != 0) EnumThreadWindows(thread, CloseIfBox, 0);
}

// The box disables its owner, as every modal box on Windows does, and Windows then refuses to close
// the game's window (from the taskbar, a window manager under Wine) while it is open. The window
// is enabled again as soon as the box is up, as it stays under X: the box keeps its place above it
// and the keyboard, and a request to close the window reaches SDL, which ends the box below.
void CALLBACK KeepOwnerEnabled(HWND, UINT, UINT_PTR, DWORD) {
    const HWND owner = BoxOwner.load();
    if (owner != nullptr && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
}

// Runs in whichever thread SDL takes the event in: inside the box's own message loop when
// Windows closed the game's window, in the console's thread for Ctrl+C below.
int SDLCALL WatchForQuit(void*, SDL_Event* event) {
    if (event->type == SDL_QUIT ||
        (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_CLOSE))
        EndBoxes();
    return 0;
}

// Windows calls this in a thread of its own. The program is asked to quit as SDL would ask it.
BOOL WINAPI ConsoleQuit(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);  // seen by WatchForQuit, which ends the box
    return TRUE;
}

}  // namespace

namespace win32 {

bool ShowBoxEndedByQuit(const SDL_MessageBoxData& data, int* pressed, bool* quit) {
    HWND owner = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (data.window != nullptr && SDL_GetWindowWMInfo(data.window, &info) &&
        info.subsystem == SDL_SYSWM_WINDOWS)
        owner = info.info.win.window;
    BoxOwner = owner;
    QuitDuringBox = false;
    BoxThread = GetCurrentThreadId();
    SDL_AddEventWatch(WatchForQuit, nullptr);
    SetConsoleCtrlHandler(ConsoleQuit, TRUE);
    // A timer of the thread's: the box's own message loop runs it.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, KeepOwnerEnabled);
    const bool shown = SDL_ShowMessageBox(&data, pressed) == 0;
    if (timer != 0) KillTimer(nullptr, timer);
    SetConsoleCtrlHandler(ConsoleQuit, FALSE);
    SDL_DelEventWatch(WatchForQuit, nullptr);
    BoxThread = 0;
    *quit = QuitDuringBox.exchange(false);
    return shown;
}

}  // namespace win32
