// While the rules run nothing is allocated: every operator new, and every malloc where no
// sanitizer owns it, is counted in this program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "display/random.h"
#include "game/game_test_support.h"
#include "game/recording_format.h"
#include "screens/recorded_game.h"
#include "support/temp_folder.h"

namespace {

bool Counting = false;
long Allocations = 0;
size_t AllocatedBytes = 0;  // what operator new was asked for while counting

void* Allocate(size_t size) {
    if (Counting) {
        ++Allocations;
        AllocatedBytes += size;
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    if (Counting) ++Allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }

#if !defined(__SANITIZE_ADDRESS__)
// The C library's own entry points, under the names it exports for exactly this purpose.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* memory, size_t size);

extern "C" void* malloc(size_t size) noexcept {
    if (Counting) ++Allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) noexcept {
    if (Counting) ++Allocations;
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* memory, size_t size) noexcept {
    if (Counting) ++Allocations;
    return __libc_realloc(memory, size);
}
#endif

namespace {

using game_test::GameTest;
using NoAllocationTest = GameTest;

TEST_F(NoAllocationTest, AThousandStepsWithEveryKindOfMonsterAllocateNothing) {
    LevelIndex = 20;  // level number 21: all three kinds, snakes with bodies
    SetUpLevel();
    ResetPlayer();
    SeedRandom(21);
    CreateMonsters(LevelIndex + 1);
    ASSERT_GT(BouncerCount * SnakeCount * DrifterCount, 0);
    for (int32_t i = 0; i < SpriteSize * SpriteSize; ++i)
        for (auto& tile : SpriteTile) tile[i] = static_cast<uint16_t>(i % 7 ? 0x0841 : 0);
    Lives = 1000;
    game_test::ExcursionPlayer player(21);

    const auto frame = [&] {
        game_test::ShowFrame();
        for (int i = 0; i < 3; ++i) {
            player.Step();
            MoveMonsters();
        }
    };
    frame();  // anything done once, on first use, is done now

    const int32_t claimed = ClaimedPixels;
    const int32_t lives = Lives;
    Counting = true;
    for (int i = 0; i < 334; ++i) frame();
    Counting = false;
    EXPECT_EQ(Allocations, 0);
    // The steps did what play does: captures, and lives lost.
    EXPECT_GT(ClaimedPixels, claimed);
    EXPECT_LT(Lives, lives);
}

TEST(AllocationCounter, SeesAllocations) {
    Counting = true;
    auto* value = new int(5);
    void* memory = std::malloc(16);
    Counting = false;
    delete value;
    std::free(memory);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_GE(Allocations, 1);
#else
    EXPECT_GE(Allocations, 2);
#endif
    Allocations = 0;
}

// A recording in memory is no larger than its file: a file of a third of a million tiny runs is
// read, checked and set up for its replay with the file's bytes and little more.
TEST(RecordingMemoryTest, AReplayHoldsNoMoreThanItsFile) {
    const TempFolder folder("recording-memory");
    Recording recording;
    std::vector<RecordedItem> items(333333, RecordedItem{1, RecordedChange::KeyFlips, 'A'});
    items.push_back(RecordedItem{});
    recording.answers = EncodeRecordedItems(items);
    recording.figures.polls = 333333;
    recording.figures.frames = 100;
    recording.figures.milliseconds = 100000;
    recording.figures.level = 1;
    const std::vector<uint8_t> bytes = EncodeRecording(recording);
    FILE* file = std::fopen("tiny-runs.trz", "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    recording = Recording{};
    items = {};

    Recording read;
    std::string fault;
    AllocatedBytes = 0;
    Counting = true;
    const bool ok = ReadRecordingFile("tiny-runs.trz", &read, &fault);
    if (ok) ReplayGame(std::move(read));
    Counting = false;
    ResetRecordedGames();
    ASSERT_TRUE(ok) << fault;
    EXPECT_LE(AllocatedBytes, bytes.size() + 4096) << "for a file of " << bytes.size();
}

}  // namespace
