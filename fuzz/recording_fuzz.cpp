// The recorded-game reader on any bytes: a refusal with a fault, or a recording whose key answers
// add up to its polls and end with the end, and which writes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/recording_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Recording recording;
    std::string fault;
    if (!DecodeRecording(data, size, &recording, &fault)) {
        if (fault.empty()) std::abort();
        return 0;
    }
    uint64_t polls = 0;
    for (const RecordedItem& item : recording.items) polls += item.polls;
    if (polls != recording.figures.polls || recording.items.empty() ||
        recording.items.back().change != RecordedChange::End)
        std::abort();
    const std::vector<uint8_t> again = EncodeRecording(recording);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    return 0;
}
