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
//            end), polls (u64), game frames (u32), the milliseconds the game lasted (u32), level
//            (from 1), score, spare lives, claimed pixels (i32 each), the playfield's hash (u64),
//            CRC-32 of every byte before it (u32)
//
// Every key starts up; a key's state only matters when it is polled, so a change is written at
// the poll that first sees it.
//
// What a file may claim is bounded by what a game can do, so that no file makes a replay run for
// ever: a game lasts at most MaxRecordedMilliseconds; its frames come at most one in
// RecordedFrameInterval; its polls are at most PollsPerFrame in a frame plus PollsPerMillisecond
// for every millisecond it waited (in a pause, or for a key to be let go; an honest wait polls
// about once a millisecond); its first level is one the game can start at.
//
// Format version 1 hashed the pictures shown on claimed ground; version 2 hashes the rules' state
// of every pixel and adds the game's length. A version 1 file is refused with its version named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char RecordingMagic[] = "TRAZOREC";
constexpr uint16_t RecordingVersion = 2;
// Where each field of the trailer starts, from the trailer's start; the browser page reads the
// level and score of a game it offers for download from here (a module generated from these).
constexpr char RecordingTrailerMagic[] = "TZND";
constexpr size_t RecordingTrailerCutShortAt = 4;
constexpr size_t RecordingTrailerPollsAt = RecordingTrailerCutShortAt + 1;
constexpr size_t RecordingTrailerFramesAt = RecordingTrailerPollsAt + 8;
constexpr size_t RecordingTrailerMillisecondsAt = RecordingTrailerFramesAt + 4;
constexpr size_t RecordingTrailerLevelAt = RecordingTrailerMillisecondsAt + 4;
constexpr size_t RecordingTrailerScoreAt = RecordingTrailerLevelAt + 4;
constexpr size_t RecordingTrailerLivesAt = RecordingTrailerScoreAt + 4;
constexpr size_t RecordingTrailerClaimedPixelsAt = RecordingTrailerLivesAt + 4;
constexpr size_t RecordingTrailerFieldHashAt = RecordingTrailerClaimedPixelsAt + 4;
constexpr size_t RecordingTrailerCrcAt = RecordingTrailerFieldHashAt + 8;
constexpr size_t RecordingTrailerSize = RecordingTrailerCrcAt + 4;
// A game of many hours is well below this; anything larger is not a recording.
constexpr size_t MaxRecordingSize = 64u << 20;
// Two days of play, pauses included; a longer game is not recorded.
constexpr uint32_t MaxRecordedMilliseconds = 2u * 24 * 60 * 60 * 1000;
// The game's frame interval (the game's flow checks that they agree).
constexpr uint32_t RecordedFrameInterval = 25;
constexpr uint64_t PollsPerFrame = 32;
constexpr uint64_t PollsPerMillisecond = 4;
// The highest level index a game may start at (the robot's later starts); from there a level is
// won at most once a frame.
constexpr int32_t MaxFirstLevelIndex = 9999;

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
    uint32_t milliseconds = 0;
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
    // The key answers as the file holds them (items as AppendRecordedItem writes them, the last
    // one the end): a replay reads them as it goes, so a recording in memory is no larger than its
    // file.
    std::vector<uint8_t> answers;
    RecordingFigures figures;
};

// Appends an item's bytes to out.
void AppendRecordedItem(std::vector<uint8_t>& out, const RecordedItem& item);
std::vector<uint8_t> EncodeRecordedItems(const std::vector<RecordedItem>& items);
// Reads the item at *at of answers that DecodeRecording accepted and moves past it; false at the
// end of the bytes or at a broken item.
bool NextRecordedItem(const std::vector<uint8_t>& answers, size_t* at, RecordedItem* item);
// Every item of the answers (for tests and tools; a replay reads them one by one).
std::vector<RecordedItem> RecordedItems(const std::vector<uint8_t>& answers);

// The whole file.
std::vector<uint8_t> EncodeRecording(const Recording& recording);
// False with the fault in words ("ends inside its header") when the bytes are no sound recording.
// Nothing is allocated beyond what the bytes really hold. The second form keeps the file's own
// bytes as the answers.
bool DecodeRecording(const uint8_t* data, size_t size, Recording* recording, std::string* fault);
bool DecodeRecording(std::vector<uint8_t>&& bytes, Recording* recording, std::string* fault);

// The most a recording's header takes: all that DecodeRecordingEnds needs from the file's start.
constexpr size_t MaxRecordingHeaderSize = 8 + 2 + 1 + 32 + 4 + 1 + 1 + 1 + 4 + 1 + 4;
// A recording known by its two ends alone: the first bytes of the file (head, up to
// MaxRecordingHeaderSize of them) and its last RecordingTrailerSize (tail), with the file's size.
// Checks all that the two ends hold and that they fit the size between them; the checksum and the
// key answers are left to a whole read (DecodeRecording). Fills everything but the answers.
bool DecodeRecordingEnds(const uint8_t* head, size_t headSize, const uint8_t* tail,
                         size_t tailSize, uint64_t fileSize, Recording* recording,
                         std::string* fault);

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
// What the rules know of every pixel of the playfield, row by row, as one byte each (0 open, 1 the
// border or a closed trail, 2 the trail being drawn, 3 a snake, 4 a bouncer or drifter, 5 claimed
// ground, whatever picture it shows), hashed with 64-bit FNV-1a: the same on every machine and
// with every data set. 0 without a playfield.
uint64_t PlayfieldHash();
