// How long the message loop may rest before it runs the screen's procedure again.
//
// The loop runs the procedure whenever its queue is empty, as fast as it can, and the procedure
// polls the keys and the clock. Between two runs nothing the procedure could tell apart changes
// until an event arrives (a message, a key or button pressed or let go) or the clock moves on, so
// the platform watches what each run asked and drew and rests accordingly:
//
// - a run that asked only for keys and drew nothing waits for the next event (a key pressed is seen
//   at once), at most LongestRest;
// - a run that asked for the clock waits until the clock's next millisecond, or, once the
//   procedure is seen acting at a steady pace (a game frame every 25 ms), until its next turn is
//   due; every few turns it wakes a little earlier to check that the pace has not quickened;
// - a run that drew, or that followed an event, is followed by the next run at once.
#pragma once

#include "platform/win_types.h"

namespace Resting {

// The longest rest after a run that asked for no time: a safety net, not a timer anyone relies on.
constexpr DWORD LongestRest = 100;

// The notes the platform takes of a run.
void KeyAsked();
void ClockAsked(DWORD answer);
void FrontDrawn();
void InputArrived();  // a message queued, or the keys changed

// The queue is empty and the procedure is about to run again: rests as long as nothing can change
// (the back end's RestUntil), then starts notes for the next run.
void BeforeNextRun();

// A fresh start (the tests).
void Reset();

}  // namespace Resting
