// A recorded game played again on the headless back end, as fast as it goes, and its end compared
// with the recording's: what `trazo --verify` runs, and what the tests use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/recording_format.h"

namespace verify {

struct Outcome {
    bool same = false;
    bool stopped = false;      // the progress asked the check to stop before the game ended
    RecordingFigures figures;  // what the replayed game ended with
    std::string differences;   // "score 1200 (recorded 1350); ..." when not the same
};

// Told the frames replayed so far every few hundred turns of a check; false stops it.
using Progress = std::function<bool(uint32_t framesReplayed)>;

// Plays the recording with the game's data from the data folder. Leaves the program's globals as
// it found them.
Outcome CheckRecording(Recording recording, const Progress& progress = {});

// The figures in one line: "level 2, score 1234, lives 3, claimed 123456 pixels, ...".
std::string Describe(const RecordingFigures& figures);

}  // namespace verify
