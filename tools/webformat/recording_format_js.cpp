// recording_format_js: writes the recorded game's layout, as src/game/recording_format.h gives
// it, as a JavaScript module for the browser page, which reads the level and score of a game it
// offers for download from the file's trailer. The header stays the layout's one home: the page
// imports what this program wrote from it, at build time.
//
//   recording_format_js FILE
#include <cstdio>

#include "game/recording_format.h"

namespace {

struct Constant {
    const char* name;
    size_t value;
};

constexpr Constant Constants[] = {
    {"RecordingTrailerSize", RecordingTrailerSize},
    {"RecordingTrailerCutShortAt", RecordingTrailerCutShortAt},
    {"RecordingTrailerPollsAt", RecordingTrailerPollsAt},
    {"RecordingTrailerFramesAt", RecordingTrailerFramesAt},
    {"RecordingTrailerMillisecondsAt", RecordingTrailerMillisecondsAt},
    {"RecordingTrailerLevelAt", RecordingTrailerLevelAt},
    {"RecordingTrailerScoreAt", RecordingTrailerScoreAt},
    {"RecordingTrailerLivesAt", RecordingTrailerLivesAt},
    {"RecordingTrailerClaimedPixelsAt", RecordingTrailerClaimedPixelsAt},
    {"RecordingTrailerFieldHashAt", RecordingTrailerFieldHashAt},
    {"RecordingTrailerCrcAt", RecordingTrailerCrcAt},
    {"MaxRecordingSize", MaxRecordingSize},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: recording_format_js FILE\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// The recorded game's layout, written at build time from "
                 "src/game/recording_format.h\n"
                 "// by tools/webformat/recording_format_js.cpp; not edited by hand.\n"
                 "export const RecordingTrailerMagic = '%s';\n",
                 RecordingTrailerMagic);
    for (const Constant& constant : Constants)
        std::fprintf(out, "export const %s = %zu;\n", constant.name, constant.value);
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
