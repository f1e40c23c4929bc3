// The table of best games' reader on any bytes: a recording known by its two ends alone (its
// header from the first bytes, its trailer from the last, and the file's size). It refuses with a
// fault or gives figures within what a game can claim; and whatever the whole-file reader accepts,
// it accepts with the same header and figures. The input's last four bytes are made its checksum
// first, so that mutated inputs reach the whole-file reader's checks too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/recording_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (size >= 4) {
        const uint32_t crc = Crc32(bytes.data(), size - 4);
        for (int i = 0; i < 4; ++i) bytes[size - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    const size_t headSize = std::min(size, MaxRecordingHeaderSize);
    const size_t tailSize = std::min(size, RecordingTrailerSize);
    Recording ends;
    std::string fault;
    const bool endsRead = DecodeRecordingEnds(bytes.data(), headSize,
                                              bytes.data() + size - tailSize, tailSize, size,
                                              &ends, &fault);
    if (!endsRead && fault.empty()) std::abort();
    if (endsRead) {
        const RecordingFigures& f = ends.figures;
        if (f.milliseconds > MaxRecordedMilliseconds || f.level < 1 ||
            f.polls > PollsPerFrame * (uint64_t{f.frames} + 1) + PollsPerMillisecond * f.milliseconds ||
            ends.firstLevelIndex > MaxFirstLevelIndex || !ends.answers.empty())
            std::abort();
    }
    Recording whole;
    if (DecodeRecording(bytes.data(), bytes.size(), &whole, &fault)) {
        if (!endsRead || ends.figures.score != whole.figures.score ||
            ends.figures.fieldHash != whole.figures.fieldHash ||
            ends.randomState != whole.randomState || ends.programVersion != whole.programVersion)
            std::abort();
    }
    return 0;
}
