// A recorded game on disk: everything needed to play one game again exactly, and the figures it
// ended with to check that it did. Little-endian throughout:
//
//   header   "TRAZOREC", format version (u16), program version (u8 length, at most 32 bytes),
//            the random generator's state as the game started (u32), English (u8), FastGraphics
//            (u8), the display's green bits (u8, 5 or 6), the level index and the level-complete
//            flag the first game frame found (i32, u8), the length of the key answers (u32)
//   answers  items, each a number of polls answered from the keys as they stand (LEB128) and
//            then what changes after them: 0 the end, 1 a key (its virtual-key code follows)
//            flips, 2 FastGraphics becomes the byte that follows
//   trailer  "TZND", how the game ended (u8: 0 game over or Esc, 1 cut short by the program's
//            end), polls (u64), game frames (u32), level (from 1), score, spare lives, claimed
//            pixels (i32 each), the playfield's hash (u64), CRC-32 of every byte before it (u32)
//
// Every key starts up; a key's state only matters when it is polled, so a change is written at
// the poll that first sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char RecordingMagic[] = "TRAZOREC";
constexpr uint16_t RecordingVersion = 1;
constexpr size_t RecordingTrailerSize = 4 + 1 + 8 + 4 + 4 * 4 + 8 + 4;
// A game of many hours is well below this; anything larger is not a recording.
constexpr size_t MaxRecordingSize = 64u << 20;

enum class RecordedChange : uint8_t { End = 0, KeyFlips = 1, FastGraphics = 2 };

struct RecordedItem {
    uint64_t polls = 0;  // answered before the change
    RecordedChange change = RecordedChange::End;
    uint8_t value = 0;  // the key's code, or FastGraphics
};

struct RecordingFigures {
    uint8_t cutShort = 0;
    uint64_t polls = 0;
    uint32_t frames = 0;
    int32_t level = 0;
    int32_t score = 0;
    int32_t lives = 0;
    int32_t claimedPixels = 0;
    uint64_t fieldHash = 0;
};

struct Recording {
    std::string programVersion;
    uint32_t randomState = 0;
    uint8_t english = 1;
    uint8_t fastGraphics = 0;
    uint8_t greenBits = 6;
    int32_t firstLevelIndex = 0;
    uint8_t firstLevelComplete = 0;
    std::vector<RecordedItem> items;  // the last one is the end
    RecordingFigures figures;
};

// Appends an item's bytes to out.
void AppendRecordedItem(std::vector<uint8_t>& out, const RecordedItem& item);
// The whole file; answers are the items' bytes as AppendRecordedItem wrote them.
std::vector<uint8_t> EncodeRecording(const Recording& recording,
                                     const std::vector<uint8_t>& answers);
std::vector<uint8_t> EncodeRecording(const Recording& recording);
// False with the fault in words ("ends inside its header") when the bytes are no sound recording.
// Nothing is allocated beyond what the bytes really hold.
bool DecodeRecording(const uint8_t* data, size_t size, Recording* recording, std::string* fault);

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
// FNV-1a over the playfield's state pixels, row by row: 0 without a playfield.
uint64_t PlayfieldHash();
