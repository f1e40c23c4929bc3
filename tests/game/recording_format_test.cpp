// The recorded-game format: what is written reads back the same, and every kind of bad file is
// refused with a message that names its fault, without reading or allocating past its bytes.
#include "game/recording_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win_api.h"
#include "screens/recorded_game.h"

namespace {

constexpr size_t HeaderSize = 8 + 2 + 1 + 5 + 4 + 1 + 1 + 1 + 4 + 1 + 4;  // version "1.0.0"

Recording SmallRecording() {
    Recording r;
    r.programVersion = "1.0.0";
    r.randomState = 0x12345678;
    r.english = 0;
    r.fastGraphics = 0xFF;
    r.greenBits = 5;
    r.firstLevelIndex = 3;
    r.firstLevelComplete = 1;
    r.items = {{0, RecordedChange::KeyFlips, VK_RIGHT},
               {300, RecordedChange::FastGraphics, 0},
               {200000, RecordedChange::KeyFlips, VK_RIGHT},
               {7, RecordedChange::End, 0}};
    r.figures = {1, 200307, 5000, 4, 12345, 2, 99999, 0x0123456789ABCDEFull};
    return r;
}

void ExpectSame(const Recording& a, const Recording& b) {
    EXPECT_EQ(a.programVersion, b.programVersion);
    EXPECT_EQ(a.randomState, b.randomState);
    EXPECT_EQ(a.english, b.english);
    EXPECT_EQ(a.fastGraphics, b.fastGraphics);
    EXPECT_EQ(a.greenBits, b.greenBits);
    EXPECT_EQ(a.firstLevelIndex, b.firstLevelIndex);
    EXPECT_EQ(a.firstLevelComplete, b.firstLevelComplete);
    ASSERT_EQ(a.items.size(), b.items.size());
    for (size_t i = 0; i < a.items.size(); ++i) {
        EXPECT_EQ(a.items[i].polls, b.items[i].polls) << i;
        EXPECT_EQ(a.items[i].change, b.items[i].change) << i;
        EXPECT_EQ(a.items[i].value, b.items[i].value) << i;
    }
    EXPECT_EQ(a.figures.cutShort, b.figures.cutShort);
    EXPECT_EQ(a.figures.polls, b.figures.polls);
    EXPECT_EQ(a.figures.frames, b.figures.frames);
    EXPECT_EQ(a.figures.level, b.figures.level);
    EXPECT_EQ(a.figures.score, b.figures.score);
    EXPECT_EQ(a.figures.lives, b.figures.lives);
    EXPECT_EQ(a.figures.claimedPixels, b.figures.claimedPixels);
    EXPECT_EQ(a.figures.fieldHash, b.figures.fieldHash);
}

// The bytes with the checksum made right again, as a writer that meant them would have.
std::vector<uint8_t> Resealed(std::vector<uint8_t> bytes) {
    const uint32_t crc = Crc32(bytes.data(), bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return bytes;
}

}  // namespace

TEST(RecordingFormatTest, WhatIsWrittenReadsBackTheSame) {
    const Recording written = SmallRecording();
    const std::vector<uint8_t> bytes = EncodeRecording(written);
    // Runs are LEB128: 200000 polls take three bytes.
    EXPECT_EQ(bytes.size(),
              HeaderSize + (1 + 2) + (2 + 2) + (3 + 2) + (1 + 1) + RecordingTrailerSize);
    Recording read;
    std::string fault;
    ASSERT_TRUE(DecodeRecording(bytes.data(), bytes.size(), &read, &fault)) << fault;
    ExpectSame(read, written);
}

TEST(RecordingFormatTest, BadFilesAreRefusedWithTheirFault) {
    const std::vector<uint8_t> good = EncodeRecording(SmallRecording());
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    auto poke = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    Recording overlong = SmallRecording();
    overlong.items[2].polls = 1ull << 40;
    Recording unended = SmallRecording();
    unended.figures.polls += 5;
    std::vector<uint8_t> absurd = good;  // a key-answer length of almost 4 GB
    for (int i = 0; i < 4; ++i) absurd.at(HeaderSize - 4 + static_cast<size_t>(i)) = 0xF0;
    std::vector<uint8_t> brokenItem = good;  // a change of a kind nobody wrote
    brokenItem[HeaderSize + 1] = 9;

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* fault;
    } cases[] = {
        {"empty", {}, "is empty"},
        {"cut in the magic", cut(5), "ends inside its header"},
        {"cut in the header", cut(HeaderSize - 2), "ends inside its header"},
        {"cut in the key answers", cut(HeaderSize + 4),
         "ends inside its key answers (4 of 14 bytes)"},
        {"cut in the trailer", cut(good.size() - 10), "ends inside its trailer"},
        {"bytes added",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }(),
         "has 1 bytes after its trailer"},
        {"wrong magic", poke(0, 'X'), "is not a Trazo recording"},
        {"newer version", poke(8, 2),
         "was written by a newer Trazo (format version 2; this one reads up to 1)"},
        {"version 0", poke(8, 0), "has an unknown format version 0"},
        {"corrupted", poke(HeaderSize + 5, 0x55), "is corrupted (its checksum does not match)"},
        {"absurd length", absurd, "ends inside its key answers"},
        {"a run past the end", EncodeRecording(overlong),
         "has a run of key answers past the end of the game"},
        {"answers short of the game", EncodeRecording(unended),
         "has key answers that end before the game does"},
        {"a broken item", Resealed(brokenItem), "has broken key answers at byte"},
    };
    for (const auto& c : cases) {
        Recording read;
        std::string fault;
        EXPECT_FALSE(DecodeRecording(c.bytes.data(), c.bytes.size(), &read, &fault)) << c.name;
        EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.name << ": " << fault;
    }
}

TEST(RecordingFormatTest, LaterGamesAreNumberedBesideTheFirst) {
    const struct {
        const char* first;
        int game;
        const char* path;
    } cases[] = {
        {"game.trz", 1, "game.trz"},
        {"game.trz", 2, "game-2.trz"},
        {"runs/a.b/game", 3, "runs/a.b/game-3"},
        {".trz", 2, ".trz-2"},
        {"/tmp/x.y.trz", 12, "/tmp/x.y-12.trz"},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordingPath(c.first, c.game), c.path) << c.first;
}
