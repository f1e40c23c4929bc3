#include "game/recording_format.h"

#include <cstring>

#include <algorithm>

#include "display/surface.h"
#include "game/playfield.h"

namespace {

constexpr size_t MagicSize = 8;
constexpr char TrailerMagic[] = "TZND";
constexpr size_t MaxVersionText = 32;

void PutU8(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
}

// Byte by byte: g++ 12 sees overflows that are not there in a range insert of chars.
void PutText(std::vector<uint8_t>& out, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>(text[i]));
}

void PutLittle(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads forward through the bytes; a read past the end sets `failed` and yields zeros, so that a
// parse checks once at the end of each part.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool failed = false;

    bool Has(size_t count) const { return !failed && count <= size - at; }
    uint64_t Little(int bytes) {
        if (!Has(static_cast<size_t>(bytes))) {
            failed = true;
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= uint64_t{data[at + i]} << (8 * i);
        at += static_cast<size_t>(bytes);
        return value;
    }
    // LEB128 of at most 64 bits; a longer one is a fault, not a wrap-around.
    uint64_t Count() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint64_t byte = Little(1);
            if (failed) return 0;
            if (shift == 63 && byte > 1) break;
            value |= (byte & 0x7F) << shift;
            // The shortest form only: one number, one way to write it.
            if ((byte & 0x80) == 0 && (byte != 0 || shift == 0)) return value;
            if ((byte & 0x80) == 0) break;
        }
        failed = true;
        return 0;
    }
};

bool Fail(std::string* fault, const std::string& text) {
    if (fault != nullptr) *fault = text;
    return false;
}

}  // namespace

void AppendRecordedItem(std::vector<uint8_t>& out, const RecordedItem& item) {
    uint64_t polls = item.polls;
    do {
        const uint8_t low = polls & 0x7F;
        polls >>= 7;
        PutU8(out, polls != 0 ? low | 0x80u : low);
    } while (polls != 0);
    PutU8(out, static_cast<uint8_t>(item.change));
    if (item.change != RecordedChange::End) PutU8(out, item.value);
}

std::vector<uint8_t> EncodeRecording(const Recording& recording,
                                     const std::vector<uint8_t>& answers) {
    std::vector<uint8_t> out;
    out.reserve(64 + answers.size() + RecordingTrailerSize);
    PutText(out, RecordingMagic, MagicSize);
    PutLittle(out, RecordingVersion, 2);
    const size_t versionLength = std::min(recording.programVersion.size(), MaxVersionText);
    PutU8(out, static_cast<uint32_t>(versionLength));
    PutText(out, recording.programVersion.data(), versionLength);
    PutLittle(out, recording.randomState, 4);
    PutU8(out, recording.english);
    PutU8(out, recording.fastGraphics);
    PutU8(out, recording.greenBits);
    PutLittle(out, static_cast<uint32_t>(recording.firstLevelIndex), 4);
    PutU8(out, recording.firstLevelComplete);
    PutLittle(out, answers.size(), 4);
    out.insert(out.end(), answers.begin(), answers.end());

    const RecordingFigures& f = recording.figures;
    PutText(out, TrailerMagic, 4);
    PutU8(out, f.cutShort);
    PutLittle(out, f.polls, 8);
    PutLittle(out, f.frames, 4);
    for (int32_t figure : {f.level, f.score, f.lives, f.claimedPixels})
        PutLittle(out, static_cast<uint32_t>(figure), 4);
    PutLittle(out, f.fieldHash, 8);
    PutLittle(out, Crc32(out.data(), out.size()), 4);
    return out;
}

std::vector<uint8_t> EncodeRecording(const Recording& recording) {
    std::vector<uint8_t> answers;
    for (const RecordedItem& item : recording.items) AppendRecordedItem(answers, item);
    return EncodeRecording(recording, answers);
}

bool DecodeRecording(const uint8_t* data, size_t size, Recording* recording, std::string* fault) {
    if (size == 0) return Fail(fault, "is empty");
    if (size > MaxRecordingSize) return Fail(fault, "is too large to be a recording");
    if (std::memcmp(data, RecordingMagic, std::min(size, MagicSize)) != 0)
        return Fail(fault, "is not a Trazo recording");
    Reader in{data, size};
    in.at = std::min(size, MagicSize);
    const uint64_t version = in.Little(2);
    if (!in.failed && version > RecordingVersion)
        return Fail(fault, "was written by a newer Trazo (format version " +
                               std::to_string(version) + "; this one reads up to " +
                               std::to_string(RecordingVersion) + ")");
    if (!in.failed && version == 0) return Fail(fault, "has an unknown format version 0");
    Recording r;
    const size_t versionLength = static_cast<size_t>(in.Little(1));
    if (versionLength > MaxVersionText) return Fail(fault, "has a broken header");
    if (in.Has(versionLength)) {
        r.programVersion.assign(reinterpret_cast<const char*>(data + in.at), versionLength);
        in.at += versionLength;
    } else {
        in.failed = true;
    }
    r.randomState = static_cast<uint32_t>(in.Little(4));
    r.english = static_cast<uint8_t>(in.Little(1));
    r.fastGraphics = static_cast<uint8_t>(in.Little(1));
    r.greenBits = static_cast<uint8_t>(in.Little(1));
    r.firstLevelIndex = static_cast<int32_t>(in.Little(4));
    r.firstLevelComplete = static_cast<uint8_t>(in.Little(1));
    const uint64_t answersLength = in.Little(4);
    if (in.failed) return Fail(fault, "ends inside its header");
    if (r.english > 1 || (r.greenBits != 5 && r.greenBits != 6) || r.firstLevelIndex < 0 ||
        r.firstLevelComplete > 1)
        return Fail(fault, "has a broken header");
    const size_t answersAt = in.at;
    if (answersLength > size - answersAt)
        return Fail(fault, "ends inside its key answers (" + std::to_string(size - answersAt) +
                               " of " + std::to_string(answersLength) + " bytes)");
    const size_t trailerAt = answersAt + static_cast<size_t>(answersLength);
    if (size - trailerAt < RecordingTrailerSize) return Fail(fault, "ends inside its trailer");
    if (size - trailerAt > RecordingTrailerSize)
        return Fail(fault, "has " + std::to_string(size - trailerAt - RecordingTrailerSize) +
                               " bytes after its trailer");
    if (std::memcmp(data + trailerAt, TrailerMagic, 4) != 0)
        return Fail(fault, "has no trailer after its key answers");
    in.at = size - 4;
    if (static_cast<uint32_t>(in.Little(4)) != Crc32(data, size - 4))
        return Fail(fault, "is corrupted (its checksum does not match)");

    in.at = trailerAt + 4;
    RecordingFigures& f = r.figures;
    f.cutShort = static_cast<uint8_t>(in.Little(1));
    f.polls = in.Little(8);
    f.frames = static_cast<uint32_t>(in.Little(4));
    f.level = static_cast<int32_t>(in.Little(4));
    f.score = static_cast<int32_t>(in.Little(4));
    f.lives = static_cast<int32_t>(in.Little(4));
    f.claimedPixels = static_cast<int32_t>(in.Little(4));
    f.fieldHash = in.Little(8);
    if (f.cutShort > 1) return Fail(fault, "has a broken trailer");

    // Every item takes two bytes at least: the honest size bounds the list before it grows.
    Reader answers{data + answersAt, static_cast<size_t>(answersLength)};
    r.items.reserve(static_cast<size_t>(answersLength / 2));
    uint64_t polls = 0;
    for (;;) {
        RecordedItem item;
        item.polls = answers.Count();
        const uint64_t change = answers.Little(1);
        if (answers.failed || change > 2)
            return Fail(fault,
                        "has broken key answers at byte " + std::to_string(answersAt + answers.at));
        item.change = static_cast<RecordedChange>(change);
        if (item.change != RecordedChange::End)
            item.value = static_cast<uint8_t>(answers.Little(1));
        if (answers.failed)
            return Fail(fault,
                        "has broken key answers at byte " + std::to_string(answersAt + answers.at));
        if (item.polls > f.polls - polls)
            return Fail(fault, "has a run of key answers past the end of the game");
        polls += item.polls;
        r.items.push_back(item);
        if (item.change == RecordedChange::End) break;
    }
    if (answers.at != answers.size)
        return Fail(fault, "has bytes after the end of its key answers");
    if (polls != f.polls) return Fail(fault, "has key answers that end before the game does");
    *recording = std::move(r);
    return true;
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint64_t PlayfieldHash() {
    if (PlayfieldSurface == nullptr) return 0;
    uint64_t hash = 0xCBF29CE484222325ull;
    const int stride = PlayfieldSurface->Pitch() / 2;
    for (int32_t y = 0; y < ScreenHeight; ++y) {
        const uint16_t* row = PlayfieldSurface->Pixels() + y * stride;
        for (int32_t x = 0; x < ScreenWidth; ++x) {
            hash = (hash ^ (row[x] & 0xFF)) * 0x100000001B3ull;
            hash = (hash ^ (row[x] >> 8)) * 0x100000001B3ull;
        }
    }
    return hash;
}
