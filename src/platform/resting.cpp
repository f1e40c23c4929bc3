#include "platform/resting.h"

#include <cstdint>

#include "platform/backend.h"

namespace {

// What the program did since the loop last found its queue empty: the screen's procedure, and
// the window procedure for any message that came meanwhile.
struct Run {
    bool askedClock = false;
    DWORD firstClock = 0;
    bool askedKeys = false;
    bool drew = false;
    bool input = false;
};

// The pace of a procedure that acts when the clock says so: the first clock answer of the last
// run that did something besides asking the time, and the shortest steady time between two such.
struct Pace {
    bool seenActing = false;
    DWORD lastActed = 0;
    bool known = false;
    DWORD interval = 0;
    int longerInARow = 0;  // intervals longer than the pace in a row
    int turnsSinceCheck = 0;
    bool checking = false;  // woke early to check the pace: every millisecond until it acts
};

// Intervals outside these are no pace: a procedure acting on every run, or one waiting long.
constexpr DWORD ShortestInterval = 2;
constexpr DWORD LongestInterval = 1000;
// Every so many turns the rest ends this much early, so that a pace that has quickened is seen
// (a rest ending at the old pace would hide it for ever); a pace found slower so many turns in a
// row is learnt afresh.
constexpr int TurnsBetweenChecks = 8;
// A turn this much after its pace is on pace: a web page's timers end a millisecond or so late,
// which would otherwise have the pace learnt afresh, a millisecond at a time, every few turns.
constexpr DWORD LateWake = 1;
constexpr DWORD CheckEarly = 2;
constexpr int SlowerTurnsToRelearn = 4;

Run ThisRun;
Pace ThePace;

bool IsAfter(DWORD time, DWORD now) { return static_cast<int32_t>(time - now) > 0; }

void Acted(DWORD at) {
    Pace& p = ThePace;
    if (p.seenActing) {
        const DWORD interval = at - p.lastActed;
        if (interval < ShortestInterval || interval > LongestInterval) {
            p.known = false;
        } else if (p.known && p.checking && interval < p.interval) {
            // Acting already at the early wake-up: the pace has quickened by who knows how much.
            // The next turns are found a millisecond at a time, and their pace learnt afresh.
            p.known = false;
        } else if (!p.known || interval < p.interval) {
            p.known = true;
            p.interval = interval;
            p.longerInARow = 0;
        } else if (interval > p.interval + LateWake) {
            // Later than the pace again and again: it may have slowed, or the turns may be late
            // (a wait inside them, a busy machine). Taking on the longer interval would make
            // every turn as late as the last; it is learnt afresh instead.
            if (++p.longerInARow >= SlowerTurnsToRelearn) {
                p.known = false;
                p.longerInARow = 0;
            }
        } else {
            p.longerInARow = 0;
        }
    }
    p.seenActing = true;
    p.lastActed = at;
    p.checking = false;
}

// Until when the procedure that asked for the clock can make no difference.
DWORD RestOfClockRun(const Run& run, DWORD now) {
    const bool acted = run.askedKeys || run.drew;
    if (acted) Acted(run.firstClock);
    Pace& p = ThePace;
    const DWORD nextMillisecond = now + 1;
    if (!p.known || p.checking) return nextMillisecond;
    DWORD due = p.lastActed + p.interval;
    if (acted && ++p.turnsSinceCheck >= TurnsBetweenChecks) {
        p.turnsSinceCheck = 0;
        p.checking = true;
        due -= CheckEarly;
    }
    return IsAfter(due, now) ? due : nextMillisecond;
}

}  // namespace

namespace Resting {

void KeyAsked() { ThisRun.askedKeys = true; }

void ClockAsked(DWORD answer) {
    if (ThisRun.askedClock) return;
    ThisRun.askedClock = true;
    ThisRun.firstClock = answer;
}

void FrontDrawn() { ThisRun.drew = true; }

void InputArrived() { ThisRun.input = true; }

void BeforeNextRun() {
    const Run run = ThisRun;
    ThisRun = Run{};
    // After an event the procedure has something new to see.
    if (run.input) return;
    const DWORD now = Backend::Milliseconds();
    if (!run.askedClock) {
        ThePace = Pace{};
        // A procedure that drew may have moved on to another screen: that one runs at once.
        if (run.drew) return;
        Backend::RestUntil(now + LongestRest);
        return;
    }
    Backend::RestUntil(RestOfClockRun(run, now));
}

void Reset() {
    ThisRun = Run{};
    ThePace = Pace{};
}

}  // namespace Resting
