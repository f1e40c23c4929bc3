// What the shared part of the platform layer asks of a back end. The SDL back end drives a real
// window; the headless back end simulates one for the tests. Exactly one is linked into a program.
#pragma once

#include <string>

#include "platform/win_types.h"

// The display's surfaces (platform/display) are handed over, never looked into here.
class IDirectDrawSurface;

namespace Backend {

// Display object and flipping pair. The results let the headless back end simulate failures.
HRESULT DirectDrawCreateResult();
HRESULT CooperativeLevelResult(DWORD flags);
HRESULT DisplayModeResult(DWORD width, DWORD height, DWORD bitsPerPixel);
HRESULT FlippingChainResult();
int GreenBits();                                     // 5 (555) or 6 (565)
void FrontBufferCreated(IDirectDrawSurface* front);  // null when it is released
void FrontBufferChanged();                           // drawn into, or flipped
void ShowDesktop();                                  // before a message box

// The window.
void CreateMainWindow(const std::string& title);
void ShowMainWindow();
void DesktopSize(int* width, int* height);
void SetCursorVisible(bool visible);

// Events: move what happened into the message queue and the key table, without dispatching.
void PumpEvents();
// The queue is empty: wait until an event arrives.
void WaitForEvent();
// Nothing can change for the screen's procedure before an event or the clock reading `until`
// (a Milliseconds() value): gives up the processor until one of them comes. The front buffer is
// shown first when it has changed.
void RestUntil(DWORD until);
// The program asks again and again for a key's state or the time without looking at its messages
// (a screen waiting for a key to be let go or for a moment to pass): the back end may rest until
// its clock's next millisecond, which changes no answer the program could tell apart.
void PollRest();
bool KeyIsDown(int virtualKey);
void SetPadBIsEscape(bool escape);
DWORD Milliseconds();

// Shows a modal box and returns the button chosen. Before it returns it takes in the events that
// came while the box was open: the key table follows them, but their key-downs were the box's.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT type);

}  // namespace Backend

// Shared by the back ends: the program's own message queue. A key-down's lParam holds its repeat
// count in the low word and, in bit 30, whether the key was down already (an auto-repeat).
void PostToQueue(const MSG& msg);
HWND MainWindow();
// No window, no class, an empty queue and a shown cursor: a fresh start for the tests.
void ResetMessageQueue();
// For tests that go on with the same window after a quit request: the request and its messages
// are forgotten, and the window takes messages and boxes again.
void ForgetQuitRequest();
