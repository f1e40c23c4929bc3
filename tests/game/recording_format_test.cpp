// The recorded-game format: what is written reads back the same, and every kind of bad file is
// refused with a message that names its fault, without reading or allocating past its bytes.
#include "game/recording_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "display/surface.h"
#include "game/playfield.h"
#include "platform/headless/headless.h"
#include "platform/win_api.h"
#include "screens/recorded_game.h"

namespace {

// The header's length depends on the version string, which takes five bytes here. Its last four
// bytes hold the key answers' length, which the cases below edit in place.
constexpr size_t HeaderSize = 8 + 2 + 1 + 5 + 4 + 1 + 1 + 1 + 4 + 1 + 4;  // version "1.0.0"

// The figures are chosen so that the answers' runs add up to the trailer's polls: 0 + 300 + 200000
// + 7 = 200307. Without that, a decode would refuse the recording.
Recording SmallRecording() {
    Recording r;
    r.programVersion = "1.0.0";
    r.randomState = 0x12345678;
    r.english = 0;
    r.fastGraphics = 0xFF;
    r.greenBits = 5;
    r.firstLevelIndex = 3;
    r.firstLevelComplete = 1;
    // Each item is a LEB128 run of polls, then a change byte and a value byte. The End item
    // carries no value byte, so these four items take 3 + 4 + 5 + 2 = 14 bytes.
    r.answers = EncodeRecordedItems({{0, RecordedChange::KeyFlips, VK_RIGHT},
                                     {300, RecordedChange::FastGraphics, 0},
                                     {200000, RecordedChange::KeyFlips, VK_RIGHT},
                                     {7, RecordedChange::End, 0}});
    // In order: cut short, polls, frames, milliseconds, level, score, lives, claimed pixels and
    // the field hash.
    r.figures = {1, 200307, 5000, 200000, 4, 12345, 2, 99999, 0x0123456789ABCDEFull};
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
    const std::vector<RecordedItem> itemsA = RecordedItems(a.answers);
    const std::vector<RecordedItem> itemsB = RecordedItems(b.answers);
    ASSERT_EQ(itemsA.size(), itemsB.size());
    for (size_t i = 0; i < itemsA.size(); ++i) {
        EXPECT_EQ(itemsA[i].polls, itemsB[i].polls) << i;
        EXPECT_EQ(itemsA[i].change, itemsB[i].change) << i;
        EXPECT_EQ(itemsA[i].value, itemsB[i].value) << i;
    }
    // Besides the decoded items matching, the raw answer bytes must match too, so a re-encode that
    // changed the byte form would still be caught.
    EXPECT_EQ(a.answers, b.answers);
    EXPECT_EQ(a.figures.cutShort, b.figures.cutShort);
    EXPECT_EQ(a.figures.polls, b.figures.polls);
    EXPECT_EQ(a.figures.frames, b.figures.frames);
    EXPECT_EQ(a.figures.milliseconds, b.figures.milliseconds);
    EXPECT_EQ(a.figures.level, b.figures.level);
    EXPECT_EQ(a.figures.score, b.figures.score);
    EXPECT_EQ(a.figures.lives, b.figures.lives);
    EXPECT_EQ(a.figures.claimedPixels, b.figures.claimedPixels);
    EXPECT_EQ(a.figures.fieldHash, b.figures.fieldHash);
}

// The bytes with the checksum made right again, as a writer that meant them would have.
std::vector<uint8_t> Resealed(std::vector<uint8_t> bytes) {
    // The CRC-32 covers every byte but the last four, where it is stored.
    const uint32_t crc = Crc32(bytes.data(), bytes.size() - 4);
    // The checksum is stored low byte first, in the same order the trailer test reads it.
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
    // The fault text is printed if the decode fails, so a broken round trip names its reason.
    ASSERT_TRUE(DecodeRecording(bytes.data(), bytes.size(), &read, &fault)) << fault;
    ExpectSame(read, written);
}

// The trailer's fields lie where the header's offsets say: the browser page reads a game's
// level and score through them.
TEST(RecordingFormatTest, TrailerFieldsLieAtTheirOffsets) {
    const Recording written = SmallRecording();
    const std::vector<uint8_t> bytes = EncodeRecording(written);
    // The trailer takes a fixed number of bytes at the end of the file, so its start is found by
    // counting back from the end.
    const size_t trailer = bytes.size() - RecordingTrailerSize;
    // Reads `size` bytes little-endian, starting `at` bytes into the trailer. bytes.at throws
    // rather than reading outside the vector.
    auto little = [&](size_t at, size_t size) {
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i) value |= uint64_t{bytes.at(trailer + at + i)} << (8 * i);
        return value;
    };
    const RecordingFigures& f = written.figures;
    EXPECT_EQ(std::string(bytes.begin() + static_cast<ptrdiff_t>(trailer),
                          bytes.begin() + static_cast<ptrdiff_t>(trailer) + 4),
              RecordingTrailerMagic);
    // The signed figures are cast to uint32_t, so that negative values would be compared as their
    // four stored bytes.
    const struct {
        const char* name;
        size_t at;
        size_t size;
        uint64_t value;
    } fields[] = {
        {"cut short", RecordingTrailerCutShortAt, 1, f.cutShort},
        {"polls", RecordingTrailerPollsAt, 8, f.polls},
        {"frames", RecordingTrailerFramesAt, 4, f.frames},
        {"milliseconds", RecordingTrailerMillisecondsAt, 4, f.milliseconds},
        {"level", RecordingTrailerLevelAt, 4, static_cast<uint32_t>(f.level)},
        {"score", RecordingTrailerScoreAt, 4, static_cast<uint32_t>(f.score)},
        {"lives", RecordingTrailerLivesAt, 4, static_cast<uint32_t>(f.lives)},
        {"claimed pixels", RecordingTrailerClaimedPixelsAt, 4,
         static_cast<uint32_t>(f.claimedPixels)},
        {"field hash", RecordingTrailerFieldHashAt, 8, f.fieldHash},
        {"CRC-32", RecordingTrailerCrcAt, 4, Crc32(bytes.data(), bytes.size() - 4)},
    };
    // Each field is checked separately, and the field's name is printed with any mismatch.
    for (const auto& field : fields)
        EXPECT_EQ(little(field.at, field.size), field.value) << field.name;
}

TEST(RecordingFormatTest, BadFilesAreRefusedWithTheirFault) {
    const std::vector<uint8_t> good = EncodeRecording(SmallRecording());
    // Keeps only the first `size` bytes of the good file.
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    // Changes a single byte of a copy of the good file. The checksum is left as it is unless the
    // case is resealed.
    auto poke = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    Recording overlong = SmallRecording();
    std::vector<RecordedItem> items = RecordedItems(overlong.answers);
    // A run of 2^40 polls goes far past the 200307 polls the trailer claims.
    items[2].polls = 1ull << 40;
    overlong.answers = EncodeRecordedItems(items);
    Recording unended = SmallRecording();
    // The trailer now claims 5 polls more than the answers' runs cover.
    unended.figures.polls += 5;
    std::vector<uint8_t> absurd = good;  // a key-answer length of almost 4 GB
    // The four length bytes become 0xF0 each. That length is far larger than the file, so the
    // decode must report a short file rather than allocate that much.
    for (int i = 0; i < 4; ++i) absurd.at(HeaderSize - 4 + static_cast<size_t>(i)) = 0xF0;
    std::vector<uint8_t> brokenItem = good;  // a change of a kind nobody wrote
    // HeaderSize is the first count, which is one byte for 0 polls, so HeaderSize + 1 is the first
    // item's change byte.
    brokenItem[HeaderSize + 1] = 9;
    // The first count, one byte long, written in two (b | 0x80, 0x00): the same number, but a
    // count has one form only. The answers' length is made to hold the extra byte.
    std::vector<uint8_t> longerCount = good;
    // The count must fit in one byte for the two-byte rewrite to mean the same number.
    ASSERT_LT(longerCount[HeaderSize], 0x80);
    longerCount[HeaderSize] = static_cast<uint8_t>(longerCount[HeaderSize] | 0x80);
    longerCount.insert(longerCount.begin() + static_cast<std::ptrdiff_t>(HeaderSize) + 1, 0x00);
    // The length field's first byte is raised by one. This assumes a little-endian field whose low
    // byte does not carry, and 14 + 1 does not.
    longerCount[HeaderSize - 4] = static_cast<uint8_t>(longerCount[HeaderSize - 4] + 1);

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
         "has 1 byte after its trailer"},
        {"wrong magic", poke(0, 'X'), "is not a Trazo recording"},
        {"newer version", poke(8, 3),
         "was written by a newer Trazo (format version 3; this one reads version 2)"},
        {"version 1", poke(8, 1),
         "was written by an earlier Trazo (format version 1, whose playfield check covered the "
         "pictures; this one reads version 2)"},
        {"version 0", poke(8, 0), "has an unknown format version 0"},
        {"corrupted", poke(HeaderSize + 5, 0x55), "is corrupted (its checksum does not match)"},
        {"absurd length", absurd, "ends inside its key answers"},
        {"a run past the end", EncodeRecording(overlong),
         "has a run of key answers past the end of the game"},
        {"answers short of the game", EncodeRecording(unended),
         "has key answers that end before the game does"},
        {"a broken item", Resealed(brokenItem), "has broken key answers at byte"},
        {"a count longer than it needs", Resealed(longerCount), "has broken key answers at byte"},
    };
    // Each case is checked only for its message's beginning (rfind at 0), so a message may go on,
    // for instance with a byte position.
    for (const auto& c : cases) {
        Recording read;
        std::string fault;
        EXPECT_FALSE(DecodeRecording(c.bytes.data(), c.bytes.size(), &read, &fault)) << c.name;
        EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.name << ": " << fault;
    }
}

// A file may claim only what a game can do in its time: a few bytes that claim 2^62 polls, more
// frames than its milliseconds hold, a game of weeks, or a level no game starts at are refused,
// so that no replay runs for ever and no level counter overflows.
TEST(RecordingFormatTest, ClaimsBeyondWhatAGameCanDoAreRefused) {
    // Builds a valid recording, applies one change to it, and encodes the result with a fresh
    // checksum, so only the changed claim can be refused.
    auto with = [](auto change) {
        Recording r = SmallRecording();
        change(r);
        return EncodeRecording(r);
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* fault;
    } cases[] = {
        {"2^62 polls in one run", with([](Recording& r) {
             // One End run is enough for the answers to cover the 2^62 polls that the trailer
             // claims.
             r.answers = EncodeRecordedItems({{1ull << 62, RecordedChange::End, 0}});
             r.figures.polls = 1ull << 62;
         }),
         "claims 4611686018427387904 key polls in 5000 frames and 200000 ms"},
        {"2^62 polls after P", with([](Recording& r) {
             // Pause keys do not lift the limit: the runs 3 + 1 + (2^62 − 4) still add up to 2^62
             // polls.
             r.answers = EncodeRecordedItems({{3, RecordedChange::KeyFlips, 'P'},
                                              {1, RecordedChange::KeyFlips, 'P'},
                                              {(1ull << 62) - 4, RecordedChange::End, 0}});
             r.figures.polls = 1ull << 62;
         }),
         "claims 4611686018427387904 key polls"},
        {"one poll too many", with([](Recording& r) {
             r.figures.frames = 10;
             r.figures.milliseconds = 250;
             // For 10 frames in 250 ms the limit is 32 × (10 + 1) + 4 × 250 = 352 + 1000 = 1352
             // polls. 1353 goes one over it.
             r.figures.polls = 32 * 11 + 4 * 250 + 1;
             r.answers = EncodeRecordedItems({{r.figures.polls, RecordedChange::End, 0}});
         }),
         "claims 1353 key polls in 10 frames and 250 ms"},
        {"frames faster than the game runs", with([](Recording& r) {
             // 5000 frames in 100000 ms is one frame every 20 ms, which is faster than the game
             // runs.
             r.figures.milliseconds = 25 * 4000;
         }),
         "claims 5000 frames in 100000 ms"},
        {"a game of weeks", with([](Recording& r) {
             // 0xFFFFFFFF ms is 4294967295 / 3600000, or about 1193 hours.
             r.figures.milliseconds = 0xFFFFFFFFu;
         }),
         "claims a game of 1193 hours"},
        {"a first level up to INT_MAX", with([](Recording& r) {
             // The message gives the level as the index plus one, so the largest int index reads
             // as 2147483648.
             r.firstLevelIndex = 0x7FFFFFFF;
         }),
         "starts at level 2147483648, which no game starts at"},
        {"a first level one too high", with([](Recording& r) {
             // With the index shown plus one, MaxFirstLevelIndex + 1 reads as level 10001.
             r.firstLevelIndex = MaxFirstLevelIndex + 1;
         }),
         "starts at level 10001"},
        {"a level beyond the frames", with([](Recording& r) {
             // The trailer's level cannot be reached from the first level in 5000 frames.
             r.figures.level = MaxFirstLevelIndex + 5002;
         }),
         "has a broken trailer"},
        {"one frame more than its time holds", with([](Recording& r) {
             // The polls are kept low so that only the frame count, not the polls, breaks a limit.
             r.figures.frames = 12;
             r.figures.milliseconds = 250;
             r.figures.polls = 10;
             r.answers = EncodeRecordedItems({{10, RecordedChange::End, 0}});
         }),
         "claims 12 frames in 250 ms"},
        {"no level", with([](Recording& r) { r.figures.level = 0; }), "has a broken trailer"},
        {"an end of a third kind", with([](Recording& r) { r.figures.cutShort = 2; }),
         "has a broken trailer"},
    };
    for (const auto& c : cases) {
        Recording read;
        std::string fault;
        EXPECT_FALSE(DecodeRecording(c.bytes.data(), c.bytes.size(), &read, &fault)) << c.name;
        EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.name << ": " << fault;
    }
    // The limits themselves are allowed.
    const std::vector<uint8_t> edge = with([](Recording& r) {
        // Each figure sits exactly at its limit: the highest first level, 1352 polls for 10 frames
        // and 250 ms, and a level 11 above the first.
        r.firstLevelIndex = MaxFirstLevelIndex;
        r.figures.frames = 10;
        r.figures.milliseconds = 250;
        r.figures.polls = 32 * 11 + 4 * 250;
        r.figures.level = MaxFirstLevelIndex + 11;
        r.answers = EncodeRecordedItems({{r.figures.polls, RecordedChange::End, 0}});
    });
    Recording read;
    std::string fault;
    EXPECT_TRUE(DecodeRecording(edge.data(), edge.size(), &read, &fault)) << fault;
}

// The playfield's hash covers what the rules decide of each pixel, not the picture shown on
// claimed ground: two pictures, one hash; a pixel claimed instead of open, another hash.
TEST(RecordingFormatTest, ThePlayfieldHashCoversTheRulesNotThePicture) {
    // The headless platform is reset so that the display starts from a known state and leaves none
    // behind.
    Headless::Reset();
    ASSERT_EQ(InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL), 1);
    Surface* saved = PlayfieldSurface;
    Surface* made = nullptr;
    // A separate system-memory surface stands in as the playfield, and the real one is kept in
    // saved and restored at the end.
    ASSERT_EQ(NewSurface(ScreenWidth, ScreenHeight, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY,
                         &made),
              DD_OK);
    Surface& field = *made;
    PlayfieldSurface = made;
    // Draws a frame of line code around open ground. Columns 1 to 99 inside the frame get three
    // claimed values next to `claimed`, mixed by position.
    auto fill = [&](uint16_t claimed) {
        for (int32_t y = 0; y < ScreenHeight; ++y)
            for (int32_t x = 0; x < ScreenWidth; ++x) {
                uint16_t value = OpenCode;
                if (x == 0 || y == 0 || x == ScreenWidth - 1 || y == ScreenHeight - 1)
                    value = LineCode;
                else if (x < 100)
                    value = static_cast<uint16_t>(claimed + (x * 7 + y) % 3);
                // Pitch is in bytes and each pixel takes two, so a row holds Pitch() / 2 pixels.
                field.Pixels()[y * (field.Pitch() / 2) + x] = value;
            }
    };
    fill(0x1234);
    const uint64_t one = PlayfieldHash();
    // The claimed values change completely but stay claimed, so the hash must not change.
    fill(0x5A5A);
    EXPECT_EQ(PlayfieldHash(), one);
    // Every kind of pixel the rules know gives its own hash.
    std::vector<uint64_t> kinds;
    for (uint16_t code : {OpenCode, LineCode, TrailCode, SnakeCode, BouncerCode, uint16_t{0x5A5A}}) {
        // The same pixel, (300, 200), is set to each kind in turn, and each resulting hash must
        // differ from all the earlier ones.
        field.Pixels()[200 * (field.Pitch() / 2) + 300] = code;
        for (uint64_t other : kinds) EXPECT_NE(PlayfieldHash(), other) << code;
        kinds.push_back(PlayfieldHash());
    }
    // The last kind written, 0x5A5A, is claimed where the first fill had open ground, so the hash
    // must differ.
    EXPECT_NE(PlayfieldHash(), one);
    made->Release();
    // Without a playfield there is nothing to hash.
    PlayfieldSurface = nullptr;
    // With no playfield surface the hash is 0.
    EXPECT_EQ(PlayfieldHash(), 0u);
    // The display's own playfield is put back before shutdown.
    PlayfieldSurface = saved;
    ShutDownDisplay();
    Headless::Reset();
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
    // Game 1 keeps the path as given. A later game gets "-N" before the last extension of the
    // final name, or at the end if there is none. A name that starts with a dot has no extension,
    // so ".trz" becomes ".trz-2".
    for (const auto& c : cases) EXPECT_EQ(RecordingPath(c.first, c.game), c.path) << c.first;
    // On Windows "\" and a drive's ":" end a folder too: a dot in a folder's name is no
    // extension. On POSIX a "\" is part of a name.
    const struct {
        const char* first;
        PathRules rules;
        const char* path;
    } systems[] = {
        {"Z:\\tmp\\rec\\my.dir\\run", PathRules::Windows, "Z:\\tmp\\rec\\my.dir\\run-2"},
        {"C:\\Users\\first.last\\Documents\\game", PathRules::Windows,
         "C:\\Users\\first.last\\Documents\\game-2"},
        {"C:\\Users\\first.last\\Documents\\game.trz", PathRules::Windows,
         "C:\\Users\\first.last\\Documents\\game-2.trz"},
        {"D:a.b", PathRules::Windows, "D:a-2.b"},
        {"E:.trz", PathRules::Windows, "E:.trz-2"},
        {"runs/a.b/game", PathRules::Windows, "runs/a.b/game-2"},
        {"my.dir\\run", PathRules::Posix, "my-2.dir\\run"},
    };
    // "D:a.b" shows that a drive's colon ends the folder, so the name is "a.b". "runs/a.b/game"
    // shows that "/" separates folders under Windows rules too.
    for (const auto& c : systems)
        EXPECT_EQ(RecordingPath(c.first, 2, c.rules), c.path) << c.first;
}
