/*
 * Writes and reads game recordings: an eight-byte magic, a header of format version, program
 * version text, random state, options and first level, the key answers as a stream of
 * polls-and-change items, and a trailer of the game's final figures closed by a CRC-32 over all
 * bytes before it. Writing goes through small Put helpers appending to a byte vector; reading goes
 * through Reader, whose latched failure flag lets each part be checked once. DecodeParts validates
 * a whole file and locates the answers, which the two DecodeRecording overloads then copy or move
 * out; DecodeRecordingEnds checks a file from its head and tail alone when its size is known.
 * PlayfieldHash folds the playfield's state codes, not the picture on claimed ground, into a
 * 64-bit FNV-1a hash.
 */
#include "game/recording_format.h"

#include <cstring>

#include <algorithm>
#include <utility>

#include "display/surface.h"
#include "game/playfield.h"

namespace {

constexpr size_t MagicSize = 8;
// The version text's length is written in one byte; both writer and reader cap it here, so a
// longer text is cut on writing and refused on reading.
constexpr size_t MaxVersionText = 32;

// Only the low eight bits of value are kept.
void PutU8(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
}

// Byte by byte: g++ 12 sees overflows that are not there in a range insert of chars.
void PutText(std::vector<uint8_t>& out, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>(text[i]));
}

// Least significant byte first: 0x0102 with bytes 2 is written as 02 01.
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

    // Once failed is set, every later Has and so every later read fails too.
    bool Has(size_t count) const { return !failed && count <= size - at; }
    // Assembles up to eight bytes little-endian; a short read consumes nothing, sets failed and
    // yields 0.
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
            // At shift 63 only one value bit is left, so any byte above 1, a continuation
            // included, would need more than 64 bits.
            if (shift == 63 && byte > 1) break;
            value |= (byte & 0x7F) << shift;
            // The shortest form only: one number, one way to write it.
            if ((byte & 0x80) == 0 && (byte != 0 || shift == 0)) return value;
            // A final zero after the first byte, as in 0x80 0x00 for 0, is a longer spelling of a
            // shorter number and fails.
            if ((byte & 0x80) == 0) break;
        }
        failed = true;
        return 0;
    }
};

// Always false, so a check can return Fail(...) directly; fault may be null when the caller wants
// no text.
bool Fail(std::string* fault, const std::string& text) {
    if (fault != nullptr) *fault = text;
    return false;
}

}  // namespace

// Writes polls in the form Reader::Count accepts (300 becomes 0xAC 0x02, 0 a single 0x00), then
// the change byte, then the value byte for every change but End.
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

std::vector<uint8_t> EncodeRecordedItems(const std::vector<RecordedItem>& items) {
    std::vector<uint8_t> out;
    for (const RecordedItem& item : items) AppendRecordedItem(out, item);
    return out;
}

// Starts at *at clamped to the data and advances it only when a whole item was read, so after a
// failure *at still points at the broken item; item may be partly overwritten then.
bool NextRecordedItem(const std::vector<uint8_t>& answers, size_t* at, RecordedItem* item) {
    Reader in{answers.data(), answers.size()};
    in.at = std::min(*at, answers.size());
    item->polls = in.Count();
    const uint64_t change = in.Little(1);
    // Any change byte above 2 is refused, as in DecodeParts.
    if (in.failed || change > 2) return false;
    item->change = static_cast<RecordedChange>(change);
    item->value = item->change != RecordedChange::End ? static_cast<uint8_t>(in.Little(1)) : 0;
    if (in.failed) return false;
    *at = in.at;
    return true;
}

// Decodes until the first item that cannot be read, so a broken or cut tail is dropped without
// notice, and items after an End are still collected.
std::vector<RecordedItem> RecordedItems(const std::vector<uint8_t>& answers) {
    std::vector<RecordedItem> items;
    size_t at = 0;
    RecordedItem item;
    while (NextRecordedItem(answers, &at, &item)) items.push_back(item);
    return items;
}

std::vector<uint8_t> EncodeRecording(const Recording& recording) {
    const std::vector<uint8_t>& answers = recording.answers;
    std::vector<uint8_t> out;
    // The header's fixed fields and the longest version text take 8 + 2 + 1 + 32 + 4 + 1 + 1 + 1 +
    // 4 + 1 + 4 = 59 bytes, within the 64 reserved.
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
    // The answers' length tells a reader where the trailer begins.
    PutLittle(out, answers.size(), 4);
    out.insert(out.end(), answers.begin(), answers.end());

    const RecordingFigures& f = recording.figures;
    // Trailer order: magic, cut-short flag, polls (8 bytes), frames, milliseconds, level, score,
    // lives, claimed pixels (4 bytes each), field hash (8), then the checksum.
    PutText(out, RecordingTrailerMagic, 4);
    PutU8(out, f.cutShort);
    PutLittle(out, f.polls, 8);
    PutLittle(out, f.frames, 4);
    PutLittle(out, f.milliseconds, 4);
    for (int32_t figure : {f.level, f.score, f.lives, f.claimedPixels})
        PutLittle(out, static_cast<uint32_t>(figure), 4);
    PutLittle(out, f.fieldHash, 8);
    // The checksum covers every byte from the magic through the field hash, which is why
    // DecodeParts checks it against all but the last four bytes.
    PutLittle(out, Crc32(out.data(), out.size()), 4);
    return out;
}

namespace {

// The header after the magic, from in.at: its fields in r and the length of the key answers.
bool ReadHeader(Reader& in, Recording& r, uint64_t* answersLength, std::string* fault) {
    // Only exactly RecordingVersion is accepted; the version tests run only when the two bytes
    // were there, so a cut file reports its end below.
    const uint64_t version = in.Little(2);
    if (!in.failed && version > RecordingVersion)
        return Fail(fault, "was written by a newer Trazo (format version " +
                               std::to_string(version) + "; this one reads version " +
                               std::to_string(RecordingVersion) + ")");
    if (!in.failed && version == 0) return Fail(fault, "has an unknown format version 0");
    if (!in.failed && version < RecordingVersion)
        return Fail(fault, "was written by an earlier Trazo (format version " +
                               std::to_string(version) + ", whose playfield check covered the "
                               "pictures; this one reads version " +
                               std::to_string(RecordingVersion) + ")");
    // Clears anything the caller's Recording held, so no field from an earlier decode survives.
    r = Recording{};
    const size_t versionLength = static_cast<size_t>(in.Little(1));
    if (versionLength > MaxVersionText) return Fail(fault, "has a broken header");
    if (in.Has(versionLength)) {
        r.programVersion.assign(reinterpret_cast<const char*>(in.data + in.at), versionLength);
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
    *answersLength = in.Little(4);
    // One test covers every read above: any short read left zeros and set failed.
    if (in.failed) return Fail(fault, "ends inside its header");
    // Flags must be 0 or 1, and the green field of the pixel layout 5 or 6 bits.
    if (r.english > 1 || (r.greenBits != 5 && r.greenBits != 6) || r.firstLevelComplete > 1)
        return Fail(fault, "has a broken header");
    if (r.firstLevelIndex < 0 || r.firstLevelIndex > MaxFirstLevelIndex)
        return Fail(fault, "starts at level " + std::to_string(int64_t{r.firstLevelIndex} + 1) +
                               ", which no game starts at");
    return true;
}

// The trailer's figures (the trailer starts at data; its magic and checksum are checked by the
// caller), and whether they are what a game can do.
bool ReadTrailer(const uint8_t* data, RecordingFigures& f, std::string* fault) {
    // Reads from RecordingTrailerCutShortAt, past the magic the caller compared.
    Reader in{data, RecordingTrailerSize};
    in.at = RecordingTrailerCutShortAt;
    f.cutShort = static_cast<uint8_t>(in.Little(1));
    f.polls = in.Little(8);
    f.frames = static_cast<uint32_t>(in.Little(4));
    f.milliseconds = static_cast<uint32_t>(in.Little(4));
    f.level = static_cast<int32_t>(in.Little(4));
    f.score = static_cast<int32_t>(in.Little(4));
    f.lives = static_cast<int32_t>(in.Little(4));
    f.claimedPixels = static_cast<int32_t>(in.Little(4));
    f.fieldHash = in.Little(8);
    if (f.cutShort > 1) return Fail(fault, "has a broken trailer");
    // What a game can do in its time bounds what a file may claim: no replay runs for ever.
    if (f.milliseconds > MaxRecordedMilliseconds)
        return Fail(fault, "claims a game of " + std::to_string(f.milliseconds / 3600000) +
                               " hours, longer than any recorded game");
    // At most one frame per RecordedFrameInterval milliseconds, plus one.
    if (f.frames > f.milliseconds / RecordedFrameInterval + 1)
        return Fail(fault, "claims " + std::to_string(f.frames) + " frames in " +
                               std::to_string(f.milliseconds) + " ms, more than a game plays");
    // Computed in 64 bits, frames widened before the +1, so large claimed figures cannot wrap the
    // bound.
    if (f.polls > PollsPerFrame * (uint64_t{f.frames} + 1) + PollsPerMillisecond * f.milliseconds)
        return Fail(fault, "claims " + std::to_string(f.polls) + " key polls in " +
                               std::to_string(f.frames) + " frames and " +
                               std::to_string(f.milliseconds) + " ms, more than a game asks");
    // The level starts at most at MaxFirstLevelIndex + 1 and can rise by at most one per frame;
    // int64 keeps the sum from overflowing.
    if (f.level < 1 || int64_t{f.level} > int64_t{MaxFirstLevelIndex} + 1 + f.frames)
        return Fail(fault, "has a broken trailer");
    return true;
}

// Checks the whole file and fills everything but the answers, whose place it gives.
bool DecodeParts(const uint8_t* data, size_t size, Recording* recording, size_t* answersAt,
                 size_t* answersLength, std::string* fault) {
    // Cheap tests first; the checksum is computed only once sizes and magics fit.
    if (size == 0) return Fail(fault, "is empty");
    if (size > MaxRecordingSize) return Fail(fault, "is too large to be a recording");
    // A file shorter than the magic but matching its first bytes passes here and then fails in
    // ReadHeader as ending inside its header.
    if (std::memcmp(data, RecordingMagic, std::min(size, MagicSize)) != 0)
        return Fail(fault, "is not a Trazo recording");
    Reader in{data, size};
    in.at = std::min(size, MagicSize);
    Recording& r = *recording;
    uint64_t length = 0;
    if (!ReadHeader(in, r, &length, fault)) return false;
    const size_t at = in.at;
    // Compared against the bytes left, not by adding to at, so a huge claimed length cannot wrap.
    if (length > size - at)
        return Fail(fault, "ends inside its key answers (" + std::to_string(size - at) + " of " +
                               std::to_string(length) + " bytes)");
    const size_t trailerAt = at + static_cast<size_t>(length);
    // The trailer must fill exactly what remains: too few or too many bytes both fail.
    if (size - trailerAt < RecordingTrailerSize) return Fail(fault, "ends inside its trailer");
    if (size - trailerAt > RecordingTrailerSize) {
        const size_t extra = size - trailerAt - RecordingTrailerSize;
        return Fail(fault, "has " + std::to_string(extra) + (extra == 1 ? " byte" : " bytes") +
                               " after its trailer");
    }
    if (std::memcmp(data + trailerAt, RecordingTrailerMagic, 4) != 0)
        return Fail(fault, "has no trailer after its key answers");
    // The stored checksum is the file's last four bytes.
    in.at = size - 4;
    if (static_cast<uint32_t>(in.Little(4)) != Crc32(data, size - 4))
        return Fail(fault, "is corrupted (its checksum does not match)");

    RecordingFigures& f = r.figures;
    if (!ReadTrailer(data + trailerAt, f, fault)) return false;

    // The answers add up to the game's polls and end with the end, and nothing follows.
    Reader answers{data + at, static_cast<size_t>(length)};
    uint64_t polls = 0;
    for (;;) {
        const uint64_t run = answers.Count();
        const uint64_t change = answers.Little(1);
        // A bad change byte is turned into a read failure so one branch reports it with its file
        // offset.
        if (!answers.failed && change > 2) answers.failed = true;
        if (!answers.failed && change != 0) answers.Little(1);
        if (answers.failed)
            return Fail(fault, "has broken key answers at byte " + std::to_string(at + answers.at));
        // polls never exceeds f.polls here, so the subtraction cannot wrap.
        if (run > f.polls - polls)
            return Fail(fault, "has a run of key answers past the end of the game");
        polls += run;
        // A zero change ends the answers; its value byte is absent.
        if (change == 0) break;
    }
    if (answers.at != answers.size)
        return Fail(fault, "has bytes after the end of its key answers");
    // The runs must add up to exactly the trailer's poll count.
    if (polls != f.polls) return Fail(fault, "has key answers that end before the game does");
    *answersAt = at;
    *answersLength = static_cast<size_t>(length);
    return true;
}

}  // namespace

// Decodes into a local first, so *recording is left untouched on any failure.
bool DecodeRecording(const uint8_t* data, size_t size, Recording* recording, std::string* fault) {
    Recording r;
    size_t at = 0, length = 0;
    if (!DecodeParts(data, size, &r, &at, &length, fault)) return false;
    r.answers.assign(data + at, data + at + length);
    *recording = std::move(r);
    return true;
}

bool DecodeRecording(std::vector<uint8_t>&& bytes, Recording* recording, std::string* fault) {
    Recording r;
    size_t at = 0, length = 0;
    if (!DecodeParts(bytes.data(), bytes.size(), &r, &at, &length, fault)) return false;
    // The file's own bytes become the answers: nothing is copied or allocated.
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    // Cuts off the trailer once the header is gone, leaving only the answers.
    bytes.resize(length);
    r.answers = std::move(bytes);
    *recording = std::move(r);
    return true;
}

// Checks the header from the first bytes and the trailer from the last, for a file whose middle
// has not been read; the answers and the checksum are therefore not checked.
bool DecodeRecordingEnds(const uint8_t* head, size_t headSize, const uint8_t* tail,
                         size_t tailSize, uint64_t fileSize, Recording* recording,
                         std::string* fault) {
    if (fileSize == 0) return Fail(fault, "is empty");
    if (fileSize > MaxRecordingSize) return Fail(fault, "is too large to be a recording");
    if (headSize < MagicSize || std::memcmp(head, RecordingMagic, MagicSize) != 0)
        return Fail(fault, "is not a Trazo recording");
    // The header is read from the head bytes only, and never past the file's size.
    Reader in{head, static_cast<size_t>(std::min<uint64_t>(headSize, fileSize))};
    in.at = MagicSize;
    Recording r;
    uint64_t length = 0;
    if (!ReadHeader(in, r, &length, fault)) return false;
    // The answers between the two ends take exactly what the size leaves them.
    if (fileSize < in.at + RecordingTrailerSize || length != fileSize - in.at - RecordingTrailerSize)
        return Fail(fault, "has a size that does not fit its header");
    // The tail must be exactly the trailer.
    if (tailSize != RecordingTrailerSize || std::memcmp(tail, RecordingTrailerMagic, 4) != 0)
        return Fail(fault, "has no trailer after its key answers");
    if (!ReadTrailer(tail, r.figures, fault)) return false;
    *recording = std::move(r);
    return true;
}

// The reflected CRC-32 with polynomial 0xEDB88320. Because the value is inverted on entry and
// exit, passing a previous result as crc continues it over the next chunk.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint64_t PlayfieldHash() {
    // With no playfield the hash is 0.
    if (PlayfieldSurface == nullptr) return 0;
    uint64_t hash = 0xCBF29CE484222325ull;
    // Pitch is in bytes and each pixel is two, so halving it gives the row step in pixels.
    const int stride = PlayfieldSurface->Pitch() / 2;
    for (int32_t y = 0; y < ScreenHeight; ++y) {
        const uint16_t* row = PlayfieldSurface->Pixels() + y * stride;
        for (int32_t x = 0; x < ScreenWidth; ++x) {
            const uint16_t value = row[x];
            // Mapping pixels to kinds makes the hash depend on the state alone, the same whatever
            // picture the level shows.
            uint8_t kind = 5;  // claimed ground, whatever it shows
            if (value == OpenCode)
                kind = 0;
            else if (value == LineCode)
                kind = 1;
            else if (value == TrailCode)
                kind = 2;
            else if (value == SnakeCode)
                kind = 3;
            else if (value == BouncerCode)
                kind = 4;
            // FNV-1a: the 64-bit offset basis above, then per value an xor followed by a multiply
            // by the FNV prime.
            hash = (hash ^ kind) * 0x100000001B3ull;
        }
    }
    return hash;
}
