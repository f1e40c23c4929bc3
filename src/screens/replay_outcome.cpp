// How a replay ended: its figures kept and told, and its game-over screen's time.
#include "screens/recorded_game.h"

#include <cstdio>
#include <string>

#include "platform/key_state.h"
#include "platform/win_api.h"
#include "screens/recording_session.h"
#include "screens/screen.h"

using namespace recording_session;

namespace {

// A replayed game's game-over screen goes back to the title by itself after this long.
constexpr DWORD ReplayOverMilliseconds = 3000;

std::string FiguresText(const RecordingFigures& f) {
    char text[160];
    std::snprintf(text, sizeof text, "level %d, score %d, %d spare lives, %d pixels claimed",
                  static_cast<int>(f.level), static_cast<int>(f.score), static_cast<int>(f.lives),
                  static_cast<int>(f.claimedPixels));
    return text;
}

// What a watched replay ended with, beside what its recording says: a player (or the page around
// the program) sees that the game ran as it was played.
void TellOutcome() {
    const RecordingFigures& want = S.replay.figures;
    // The recorded game stopped with the program; the replay ends it with Esc after that.
    const bool cutShort = want.cutShort != 0;
    const RecordingFigures& got = cutShort && S.lastAnswerSeen ? S.atLastAnswer : S.outcome;
    std::string line;
    if (cutShort && want.frames == 0 && want.polls == 0) {
        line = "the recorded game was closed before its first frame: nothing was played";
    } else if (S.leaving && !S.atEnd) {
        line = "the replay was left before its end, at " + FiguresText(got);
    } else if ((!cutShort || S.lastAnswerSeen) && got.level == want.level &&
               got.score == want.score && got.lives == want.lives &&
               got.claimedPixels == want.claimedPixels && got.fieldHash == want.fieldHash &&
               got.frames == want.frames && got.polls == want.polls) {
        line = "the replay ended as recorded: " + FiguresText(got);
    } else {
        char counts[160];
        std::snprintf(counts, sizeof counts, "; %u frames, %llu key polls (recorded %u, %llu)%s",
                      static_cast<unsigned>(got.frames), static_cast<unsigned long long>(got.polls),
                      static_cast<unsigned>(want.frames),
                      static_cast<unsigned long long>(want.polls),
                      got.fieldHash == want.fieldHash ? "" : ", another playfield");
        line = "the replay ended differently from its recording: " + FiguresText(got) +
               " (recorded: " + FiguresText(want) + ")" + counts;
    }
    std::printf("trazo: %s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

void recording_session::EndReplay() {
    S.outcome = CurrentFigures();
    S.outcomeReady = true;
    if (S.tellOutcome) TellOutcome();
    S.mode = Mode::Off;
    S.inGame = false;
    S.counting = false;
    S.paused = false;
    KeyPollFilter = nullptr;
    IsEnglish = S.englishBefore;
}

bool ReplayOverShown() {
    if (!S.overShowing || timeGetTime() - S.endedAt < ReplayOverMilliseconds) return false;
    S.overShowing = false;
    return true;
}

bool ReplayOutcome(RecordingFigures* figures) {
    if (!S.outcomeReady) return false;
    *figures = S.outcome;
    return true;
}
