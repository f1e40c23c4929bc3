// The SDL back end's clock: the system's monotonic milliseconds, so the random seed taken at
// display set-up differs from start to start, while the game's pacing sees real time pass.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

#include "display/display.h"
#include "display/random.h"
#include "platform/win_api.h"

namespace {

uint32_t MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

uint32_t SeedOfADisplaySetUp() {
    const uint32_t before = MonotonicMilliseconds();
    EXPECT_EQ(InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL), 1);
    const uint32_t seed = RandomState;
    const uint32_t after = MonotonicMilliseconds();
    ShutDownDisplay();
    // Taken from the system clock, not counted from program start (differences survive a wrap).
    EXPECT_LE(seed - before, after - before) << seed << " not in " << before << ".." << after;
    return seed;
}

TEST(SdlClock, EachDisplaySetUpSeedsFromTheSystemClock) {
    const uint32_t first = SeedOfADisplaySetUp();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(SeedOfADisplaySetUp(), first);
}

TEST(SdlClock, TimeGetTimeFollowsRealTime) {
    const DWORD start = timeGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const DWORD elapsed = timeGetTime() - start;
    EXPECT_GE(elapsed, 25u);
    EXPECT_LT(elapsed, 500u);
}

}  // namespace
