// The recording session's state, shared by recorded_game.cpp and the recording's other files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/recording_format.h"
#include "platform/win_types.h"

namespace recording_session {

enum class Mode { Off, Recording, Replaying };

struct Session {
    Mode mode = Mode::Off;
    bool inGame = false;    // from StartGame to the game's end
    bool counting = false;  // from the game's first frame: the polls that are recorded
    uint8_t keys[256] = {};
    uint64_t polls = 0;
    uint32_t frames = 0;
    DWORD startedAt = 0;
    uint64_t pollsSinceFrame = 0;
    // Recording (with no first path: for the table of best games alone).
    std::string firstPath;
    std::string lastWritten;
    int nextNumber = 1;  // of the next name to try: game.trz, game-2.trz, ...
    bool writeFailed = false;
    Recording header;
    std::vector<uint8_t> answers;
    uint64_t run = 0;  // polls since the last item
    uint8_t fastGraphics = 0;
    // Replay.
    Recording replay;
    size_t at = 0;        // of the next item in the answers
    RecordedItem item;    // the item in hand
    uint64_t left = 0;    // polls before its change
    bool atEnd = false;
    bool leaving = false;
    bool escapeDown = false;
    bool pauseDown = false;
    bool paused = false;
    uint8_t englishBefore = 1;
    bool outcomeReady = false;
    RecordingFigures outcome;
    bool overShowing = false;
    DWORD endedAt = 0;
    bool tellOutcome = false;  // the replay's end is said on the standard output
    // A game cut short by the program's end is compared where its last answer was given.
    bool lastAnswerSeen = false;
    RecordingFigures atLastAnswer;
};

// The one session of the program (recorded_game.cpp).
extern Session S;

// Games are recorded from now on for the table of best games alone, without a file of their own
// (recording_writer.cpp).
void RecordForBestGames();
// The recording of the game in hand written when it ends; cutShort when the program's end stopped
// it (recording_writer.cpp).
void FinishRecording(bool cutShort);
// The replay's changes due before the next poll, and the figures at its last answer of a game cut
// short (recording_reader.cpp).
void ApplyDueChanges();
void SeeLastAnswer();
// The replayed game ended: its outcome kept, and told when asked for (replay_outcome.cpp).
void EndReplay();

}  // namespace recording_session
