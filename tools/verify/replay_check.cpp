#include "verify/replay_check.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "audio/effects.h"
#include "audio/music.h"
#include "display/display.h"
#include "game/monsters.h"
#include "platform/headless/headless.h"
#include "platform/win_api.h"
#include "screens/game_flow.h"
#include "screens/recorded_game.h"
#include "screens/screen.h"
#include "silent_seat.h"

namespace verify {

namespace {

// Beyond the recording's own polls a replay that went astray is given this many more turns to
// end before it is stopped, and this many frames beyond the recorded ones: a game that plays on
// past its recorded frames is another game already, and the check's work stays within what the
// recording claims.
constexpr uint64_t SpareTurns = 10000;
constexpr uint32_t SpareFrames = 100;
// How often the progress is told, in turns: often enough for a tenth of a second at the dearest
// levels, seldom enough to cost nothing.
constexpr uint64_t TurnsBetweenProgress = 256;

void Compare(std::string& out, const char* what, uint64_t replayed, uint64_t recorded) {
    if (replayed == recorded) return;
    char text[160];
    std::snprintf(text, sizeof text, "%s%s %" PRIu64 " (recorded %" PRIu64 ")",
                  out.empty() ? "" : ", ", what, replayed, recorded);
    out += text;
}

void CompareSigned(std::string& out, const char* what, int32_t replayed, int32_t recorded) {
    if (replayed == recorded) return;
    char text[160];
    std::snprintf(text, sizeof text, "%s%s %d (recorded %d)", out.empty() ? "" : ", ", what,
                  replayed, recorded);
    out += text;
}

}  // namespace

std::string Describe(const RecordingFigures& f) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "level %d, score %d, lives %d, claimed %d pixels, field hash %016" PRIx64
                  ", %u frames, %" PRIu64 " key polls%s",
                  f.level, f.score, f.lives, f.claimedPixels, f.fieldHash, f.frames, f.polls,
                  f.cutShort ? ", cut short" : "");
    return text;
}

Outcome CheckRecording(Recording recording, const Progress& progress) {
    const uint8_t fast = FastGraphics, english = IsEnglish;
    const RecordingFigures want = recording.figures;
    Headless::SetGreenBits(recording.greenBits);
    const SilentSeat seat = TakeSilentSeat();

    ReplayGame(std::move(recording));
    StartReplay();
    Outcome outcome;
    // The reader bounded both by what a game can do: the loop ends.
    const uint64_t turns = want.polls + want.frames + SpareTurns;
    bool ended = false;
    // A game closed before its first frame stopped right after it started.
    if (want.cutShort && want.frames == 0 && want.polls == 0) {
        outcome.figures = CurrentFigures();
        outcome.figures.cutShort = 1;
        ended = true;
    }
    for (uint64_t turn = 0; turn < turns && !ended; ++turn) {
        if (ReplayedFrames() > uint64_t{want.frames} + SpareFrames) break;
        if (progress && turn % TurnsBetweenProgress == 0 &&
            !progress(static_cast<uint32_t>(ReplayedFrames()))) {
            outcome.stopped = true;
            break;
        }
        Headless::AdvanceClock(FrameInterval);
        if (StateProc == nullptr) break;
        StateProc();
        ended = ReplayOutcome(&outcome.figures);
        // A game cut short by the program's end stopped between two frames, after its last
        // answer: it is compared there.
        if (!ended && want.cutShort && ReplayAtEnd()) {
            outcome.figures = CurrentFigures();
            outcome.figures.cutShort = 1;
            ended = true;
        }
    }
    if (outcome.stopped) {
        outcome.figures = CurrentFigures();
        outcome.differences = "the check was stopped before the game ended";
    } else if (!ended) {
        outcome.figures = CurrentFigures();
        outcome.differences = "the replayed game did not end";
    }

    const RecordingFigures& got = outcome.figures;
    std::string& d = outcome.differences;
    if (ended && got.cutShort != want.cutShort)
        d += got.cutShort ? "the game did not end where it was recorded to"
                          : "the game ended before the recording did";
    CompareSigned(d, "level", got.level, want.level);
    CompareSigned(d, "score", got.score, want.score);
    CompareSigned(d, "lives", got.lives, want.lives);
    CompareSigned(d, "claimed pixels", got.claimedPixels, want.claimedPixels);
    if (got.fieldHash != want.fieldHash) d += std::string(d.empty() ? "" : ", ") + "the playfield";
    Compare(d, "frames", got.frames, want.frames);
    Compare(d, "key polls", got.polls, want.polls);
    outcome.same = d.empty();

    ResetRecordedGames();
    LeaveSilentSeat(seat);
    Headless::SetGreenBits(6);
    FastGraphics = fast;
    IsEnglish = english;
    return outcome;
}

}  // namespace verify
