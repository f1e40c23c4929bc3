// The recording session: its one state, the figures of the game in hand and the game flow's hooks.
#include "screens/recorded_game.h"

#include <cstring>

#include "best/best_games.h"
#include "display/random.h"
#include "display/surface.h"
#include "game/monsters.h"
#include "game/playfield.h"
#include "game/score.h"
#include "platform/key_state.h"
#include "platform/win_api.h"
#include "screens/game_flow.h"
#include "screens/recording_session.h"
#include "screens/screen.h"

using namespace recording_session;

namespace {

// A replay answers polls frame by frame as they were recorded, so the recording's frame pace must
// be the game's; the build fails if the two differ.
static_assert(RecordedFrameInterval == FrameInterval, "a recording counts the game's frames");

// Room for the answers of an hour's play or more before the list has to grow.
constexpr size_t ReservedAnswerBytes = 1 << 16;

}  // namespace

Session recording_session::S;

// Gives back the language a replay took over, saved by RecordGameStart, and drops the poll filter
// so keys come from the keyboard again, before every field returns to its default.
void ResetRecordedGames() {
    if (S.mode == Mode::Replaying) IsEnglish = S.englishBefore;
    KeyPollFilter = nullptr;
    S = Session{};
}

uint32_t ReplayedFrames() { return S.frames; }

RecordingFigures CurrentFigures() {
    RecordingFigures f;
    f.polls = S.polls;
    f.frames = S.frames;
    // Zero before a game starts and after its recording is written, as both flags are cleared
    // then.
    f.milliseconds = S.inGame || S.counting ? timeGetTime() - S.startedAt : 0;
    f.level = LevelIndex + 1;
    f.score = Score;
    f.lives = Lives;
    f.claimedPixels = ClaimedPixels;
    f.fieldHash = PlayfieldHash();
    return f;
}

void RecordGameStart() {
    S.overShowing = false;
    // Every game is recorded for the table of best games when this run keeps them.
    if (S.mode == Mode::Off && KeepingBestGames()) RecordForBestGames();
    // RecordForBestGames may have just switched the mode to Recording; with no best games kept and
    // no recording or replay chosen, nothing is taken down.
    if (S.mode == Mode::Off) return;
    // Every key starts up on both sides, so the first recorded flips are measured from the same
    // state the replay starts from.
    std::memset(S.keys, 0, sizeof S.keys);
    S.polls = 0;
    S.frames = 0;
    S.pollsSinceFrame = 0;
    S.startedAt = timeGetTime();
    S.counting = false;
    S.inGame = true;
    if (S.mode == Mode::Recording) {
        S.header = Recording{};
        S.header.programVersion = TRAZO_VERSION;
        // Taken before the level is set up, so seeding from it in a replay makes the same field
        // and monsters.
        S.header.randomState = RandomState;
        S.header.english = IsEnglish != 0 ? 1 : 0;
        S.header.fastGraphics = FastGraphics;
        S.header.greenBits = static_cast<uint8_t>(GreenBits);
        S.fastGraphics = FastGraphics;
        S.answers.clear();
        S.answers.reserve(ReservedAnswerBytes);
        S.run = 0;
        return;
    }
    // Kept for ResetRecordedGames; the random state, language and FastGraphics of the recording
    // replace the program's own.
    S.englishBefore = IsEnglish;
    SeedRandom(S.replay.randomState);
    IsEnglish = S.replay.english;
    FastGraphics = S.replay.fastGraphics;
}

void RecordGameFrame() {
    if (!S.inGame) return;
    if (S.mode == Mode::Replaying) SeeLastAnswer();  // before the frame moves anything
    S.frames += 1;
    S.pollsSinceFrame = 0;
    // Only the first frame goes on: it starts counting polls and fixes where the game stood.
    if (S.counting) return;
    S.counting = true;
    if (S.mode == Mode::Recording) {
        S.header.firstLevelIndex = LevelIndex;
        S.header.firstLevelComplete = LevelComplete ? 1 : 0;
        return;
    }
    LevelIndex = S.replay.firstLevelIndex;
    LevelComplete = S.replay.firstLevelComplete != 0;
    S.at = 0;
    // Answers that give no first item leave an empty one, whose poll count of zero is applied at
    // once.
    if (!NextRecordedItem(S.replay.answers, &S.at, &S.item)) S.item = RecordedItem{};
    S.left = S.item.polls;
    ApplyDueChanges();
}

void RecordGameEnd() {
    if (!S.inGame) return;
    if (S.mode == Mode::Recording) {
        FinishRecording(false);
        return;
    }
    // The time the game-over screen began is kept for ReplayOverShown.
    EndReplay();
    S.overShowing = true;
    S.endedAt = timeGetTime();
}

void RecordProgramEnd() {
    if (S.inGame && S.mode == Mode::Recording) FinishRecording(true);
}
