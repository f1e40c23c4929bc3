// The recorded-game reader on any bytes: a refusal with a fault, or a recording whose key answers
// add up to its polls and end with the end, which stays within what a game can claim, and which
// writes back to the same bytes. The input's last four bytes are made its checksum first, so that
// mutated inputs get past the CRC to the header's bounds and the key-answer parser behind them.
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
    Recording recording;
    std::string fault;
    if (!DecodeRecording(bytes.data(), bytes.size(), &recording, &fault)) {
        if (fault.empty()) std::abort();
        return 0;
    }
    const RecordingFigures& f = recording.figures;
    if (f.milliseconds > MaxRecordedMilliseconds ||
        f.polls > PollsPerFrame * (uint64_t{f.frames} + 1) + PollsPerMillisecond * f.milliseconds ||
        recording.firstLevelIndex > MaxFirstLevelIndex)
        std::abort();
    uint64_t polls = 0;
    size_t at = 0;
    RecordedItem item;
    bool ended = false;
    while (!ended && NextRecordedItem(recording.answers, &at, &item)) {
        polls += item.polls;
        ended = item.change == RecordedChange::End;
    }
    if (!ended || at != recording.answers.size() || polls != f.polls) std::abort();
    const std::vector<uint8_t> again = EncodeRecording(recording);
    if (again != bytes) std::abort();
    // The form that keeps the file's own bytes reads the same.
    Recording kept;
    if (!DecodeRecording(std::vector<uint8_t>(bytes), &kept, &fault) ||
        kept.answers != recording.answers)
        std::abort();
    return 0;
}
