// The headless back end: a simulated window, display, clock and keyboard that the tests drive.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>

#include "platform/backend.h"
#include "platform/display/ddraw.h"
#include "platform/headless/headless.h"
#include "platform/resting.h"
#include "platform/win_api.h"

namespace {

struct State {
    int greenBits = 6;
    HRESULT createResult = DD_OK;
    HRESULT cooperativeResult = DD_OK;
    HRESULT modeResult = DD_OK;
    HRESULT chainResult = DD_OK;
    int desktopWidth = 640;
    int desktopHeight = 480;
    IDirectDrawSurface* front = nullptr;
    int frontChanges = 0;
    int desktopShows = 0;
    bool cursorVisible = true;
    bool activateOnShow = true;
    bool shown = false;
    DWORD clock = 0;
    DWORD clockStep = 0;
    std::array<bool, 256> keys{};
    std::multimap<DWORD, std::function<void()>> script;
    bool starved = false;
    int rests = 0;
    DWORD rested = 0;
    int pollRests = 0;
    DWORD lateWakes = 0;
    int onTimeEvery = 1;
    bool padBIsEscape = true;
    std::vector<Headless::Box> boxes;
    std::deque<int> answers;
    std::function<void(const Headless::Box&)> onBox;
    std::function<void(int)> onKeyPoll;
};

State S;

// Takes the earliest event, moves its action out and erases it before running it, so an action
// that calls At keeps the map consistent; an event it adds that is already due runs in the same
// loop. Events with equal times run in the order they were added.
void RunDueEvents() {
    while (!S.script.empty() && S.script.begin()->first <= S.clock) {
        auto action = std::move(S.script.begin()->second);
        S.script.erase(S.script.begin());
        action();
    }
}

}  // namespace

namespace Headless {

void Reset() {
    ResetMessageQueue();
    S = State{};
}

void SetGreenBits(int bits) { S.greenBits = bits; }
void FailDirectDrawCreate(HRESULT result) { S.createResult = result; }
void FailCooperativeLevel(HRESULT result) { S.cooperativeResult = result; }
void FailDisplayMode(HRESULT result) { S.modeResult = result; }
void FailFlippingChain(HRESULT result) { S.chainResult = result; }
void SetDesktopSize(int width, int height) {
    S.desktopWidth = width;
    S.desktopHeight = height;
}
IDirectDrawSurface* FrontBuffer() { return S.front; }
int FrontBufferChanges() { return S.frontChanges; }
int DesktopShows() { return S.desktopShows; }
bool CursorVisible() { return S.cursorVisible; }

void SetActivateOnShow(bool activate) { S.activateOnShow = activate; }
// With no window yet, MainWindow() is null and DispatchMessageA drops the message, so an early
// activation never reaches a procedure.
void Activate(bool active) { PostToQueue(MSG{MainWindow(), WM_ACTIVATEAPP, active ? 1u : 0u, 0}); }
void CloseWindow() { PostToQueue(MSG{MainWindow(), WM_DESTROY, 0, 0}); }

DWORD Now() { return S.clock; }
void AdvanceClock(DWORD ms) {
    S.clock += ms;
    RunDueEvents();
}
void SetClockStep(DWORD ms) { S.clockStep = ms; }

void SetKeyDown(int virtualKey, bool down) {
    // The code is masked to 0 to 255, so 0x141 sets key 0x41, while KeyIsDown answers false for
    // codes outside that range.
    S.keys[static_cast<size_t>(virtualKey & 0xFF)] = down;
    Resting::InputArrived();
}
void PressKey(int virtualKey) {
    SetKeyDown(virtualKey, true);
    PostToQueue(MSG{MainWindow(), WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1});
}
void RepeatKey(int virtualKey) {
    SetKeyDown(virtualKey, true);
    // The low word is a repeat count of 1 and bit 30 marks the key as already down; PostToQueue
    // uses that bit to fold the repeat into a still-unread key-down for the same key.
    PostToQueue(
        MSG{MainWindow(), WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1 | LPARAM{1} << 30});
}
void ReleaseKey(int virtualKey) { SetKeyDown(virtualKey, false); }
void OnKeyPoll(std::function<void(int)> action) { S.onKeyPoll = std::move(action); }

void At(DWORD time, std::function<void()> action) { S.script.emplace(time, std::move(action)); }
bool Starved() { return S.starved; }
int Rests() { return S.rests; }
DWORD RestedMilliseconds() { return S.rested; }
int PollRests() { return S.pollRests; }
void SetLateWakes(DWORD milliseconds, int onTimeEvery) {
    S.lateWakes = milliseconds;
    // onTimeEvery is a divisor in RestUntil, so zero or negative values become 1, which makes
    // every rest on time.
    S.onTimeEvery = onTimeEvery > 0 ? onTimeEvery : 1;
}
bool PadBIsEscape() { return S.padBIsEscape; }

const std::vector<Box>& Boxes() { return S.boxes; }
void AnswerNextBox(int answer) { S.answers.push_back(answer); }
void OnBox(std::function<void(const Box&)> action) { S.onBox = std::move(action); }

}  // namespace Headless

namespace Backend {

HRESULT DirectDrawCreateResult() { return S.createResult; }
HRESULT CooperativeLevelResult(DWORD) { return S.cooperativeResult; }
HRESULT DisplayModeResult(DWORD, DWORD, DWORD) { return S.modeResult; }
HRESULT FlippingChainResult() { return S.chainResult; }
int GreenBits() { return S.greenBits; }
void FrontBufferCreated(IDirectDrawSurface* front) { S.front = front; }
void FrontBufferChanged() { ++S.frontChanges; }
void ShowDesktop() { ++S.desktopShows; }

void CreateMainWindow(const std::string&) {}
// Only the first call does anything, so the activation message is queued at most once per Reset.
void ShowMainWindow() {
    if (S.shown) return;
    S.shown = true;
    if (S.activateOnShow) Headless::Activate(true);
}
void DesktopSize(int* width, int* height) {
    *width = S.desktopWidth;
    *height = S.desktopHeight;
}
void SetCursorVisible(bool visible) { S.cursorVisible = visible; }

// Called from every message peek, key query and clock read, so a nonzero step moves time on for
// each poll.
void PumpEvents() {
    S.clock += S.clockStep;
    RunDueEvents();
}

// GetMessageA and WaitMessage call this while their queue is empty. The clock jumps forward to the
// earliest event but never back. When every event has run and nothing was queued, the next call
// finds the script empty and posts the quit message that ends their loop.
void WaitForEvent() {
    if (S.script.empty()) {
        S.starved = true;
        PostQuitMessage(0);
        return;
    }
    if (S.script.begin()->first > S.clock) S.clock = S.script.begin()->first;
    RunDueEvents();
}

// The clock moves on to the end of the rest, or to the next scripted event when that comes first.
void RestUntil(DWORD until) {
    // Example: with SetLateWakes(4, 3), rests 1 and 2 end 4 ms after until and rest 3 ends on
    // time. The signed differences keep the comparisons right across the DWORD wrap. A rest that
    // ends at or before the clock is still counted but passes no time.
    ++S.rests;
    DWORD end = S.rests % S.onTimeEvery == 0 ? until : until + S.lateWakes;
    if (!S.script.empty() && static_cast<int32_t>(S.script.begin()->first - end) < 0)
        end = S.script.begin()->first;
    if (static_cast<int32_t>(end - S.clock) <= 0) return;
    S.rested += end - S.clock;
    S.clock = end;
    RunDueEvents();
}

// Counted only: the virtual clock moves as the tests script it.
void PollRest() { ++S.pollRests; }

bool KeyIsDown(int virtualKey) {
    // The poll action runs before the range check, so it also sees codes the answer ignores, and
    // it can still change the key state before that answer is read.
    if (S.onKeyPoll) S.onKeyPoll(virtualKey);
    if (virtualKey < 0 || virtualKey > 255) return false;
    return S.keys[static_cast<size_t>(virtualKey)];
}

void SetPadBIsEscape(bool escape) { S.padBIsEscape = escape; }

DWORD Milliseconds() { return S.clock; }

// The box is recorded before onBox runs, so Boxes() already holds it then. The answer is taken
// only afterwards, so the action can queue the answer for this very box with AnswerNextBox.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) {
    S.boxes.push_back(Headless::Box{text, caption, type});
    if (S.onBox) S.onBox(S.boxes.back());
    if (S.answers.empty()) return IDOK;
    const int answer = S.answers.front();
    S.answers.pop_front();
    return answer;
}

}  // namespace Backend

int RunWinMain(int (*winMain)(HINSTANCE, HINSTANCE, char*, int)) {
    // The command line parameter is a non-const char*, so an empty writable array is passed rather
    // than a string literal.
    char noArguments[] = "";
    return winMain(nullptr, nullptr, noArguments, SW_SHOWNORMAL);
}
