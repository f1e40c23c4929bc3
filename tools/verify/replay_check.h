// A recorded game played again on the headless back end, as fast as it goes, and its end compared
// with the recording's: what `trazo --verify` runs, and what the tests use.
#pragma once

#include <string>

#include "game/recording_format.h"

namespace verify {

struct Outcome {
    bool same = false;
    RecordingFigures figures;  // what the replayed game ended with
    std::string differences;   // "score 1200 (recorded 1350); ..." when not the same
};

// Plays the recording with the game's data from the data folder. Leaves the program's globals as
// it found them.
Outcome CheckRecording(Recording recording);

// The figures in one line: "level 2, score 1234, lives 3, claimed 123456 pixels, ...".
std::string Describe(const RecordingFigures& figures);

}  // namespace verify
