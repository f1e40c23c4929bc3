// The loop's rests between the runs of a screen's procedure, on the headless back end's virtual
// clock: a procedure that only polls keys is run again when an event comes (or after the longest
// rest), one that paces itself by the clock is run again when its next turn is due, never later.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/key_state.h"
#include "platform/resting.h"
#include "platform/win_api.h"

namespace {

class RestingTest : public ::testing::Test {
protected:
    void SetUp() override { Headless::Reset(); }
    void TearDown() override { Headless::Reset(); }

    // The main loop's shape: messages first, the procedure when there are none; until `end`.
    int Loop(DWORD end, const std::function<void()>& procedure) {
        int runs = 0;
        MSG msg{};
        while (static_cast<int32_t>(end - Headless::Now()) > 0) {
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
            procedure();
            ++runs;
        }
        return runs;
    }
};

// A procedure acting every `interval` milliseconds by the clock, as the game's frame does; the
// times it acted.
struct Paced {
    explicit Paced(DWORD every) : interval(every) {}
    DWORD interval;
    DWORD last = 0;
    std::vector<DWORD> acted;
    void operator()() {
        if (timeGetTime() - last < interval) return;
        last = timeGetTime();
        acted.push_back(last);
        IsKeyDown(VK_ESCAPE);
    }
};

TEST_F(RestingTest, AKeyOnlyScreenRestsUntilTheKeyAndSeesItAtOnce) {
    DWORD seen = 0;
    Headless::At(5003, [] { Headless::PressKey(VK_RETURN); });
    const int runs = Loop(6000, [&seen] {
        if (IsKeyDown(VK_RETURN) && seen == 0) seen = Headless::Now();
    });
    EXPECT_EQ(seen, 5003u);
    // The longest rest is a tenth of a second: about ten runs a second, not thousands.
    EXPECT_LE(runs, 6000 / static_cast<int>(Resting::LongestRest) + 5);
    EXPECT_GE(Headless::RestedMilliseconds(), 5900u);
}

TEST_F(RestingTest, APacedScreenRunsWhenItsTurnIsDueAndNeverLater) {
    Paced frame(25);
    const int runs = Loop(5000, std::ref(frame));
    ASSERT_GT(frame.acted.size(), 150u);
    for (size_t i = 1; i < frame.acted.size(); ++i)
        EXPECT_EQ(frame.acted[i] - frame.acted[i - 1], 25u) << "turn " << i;
    // Every turn wakes once, every eighth once more to check the pace, and the first few find it.
    EXPECT_LE(runs, static_cast<int>(frame.acted.size()) * 5 / 4 + 30);
}

// In a web page a timer often ends a millisecond late, and so does a turn: the turns stay a rest
// each, the pace is not learnt afresh a millisecond at a time.
TEST_F(RestingTest, WakesAMillisecondLateKeepThePace) {
    Headless::SetLateWakes(1, 5);
    Paced frame(25);
    const int runs = Loop(5000, std::ref(frame));
    ASSERT_GT(frame.acted.size(), 150u);
    for (size_t i = 1; i < frame.acted.size(); ++i)
        EXPECT_LE(frame.acted[i] - frame.acted[i - 1], 26u) << "turn " << i;
    EXPECT_LE(runs, static_cast<int>(frame.acted.size()) * 5 / 4 + 30);
}

// A pace that quickens is found again by the early wake-ups; one that slows is taken on.
TEST_F(RestingTest, APaceThatChangesIsFollowed) {
    for (const auto& [first, then] : {std::pair{25u, 10u}, std::pair{10u, 40u}}) {
        Headless::Reset();
        Paced frame(first);
        Loop(2000, std::ref(frame));
        frame.interval = then;
        frame.acted.clear();
        const int runs = Loop(4000, std::ref(frame));
        ASSERT_GT(frame.acted.size(), 40u) << first << " to " << then;
        // The last second runs at the new pace exactly.
        for (size_t i = frame.acted.size() - 1000 / then; i < frame.acted.size(); ++i)
            EXPECT_EQ(frame.acted[i] - frame.acted[i - 1], then) << first << " to " << then;
        EXPECT_LE(runs, 2000 / static_cast<int>(then) * 2 + 150) << first << " to " << then;
    }
}

// A procedure that asks for the time but keeps no pace (a wait for a moment) is run again every
// millisecond, as before.
TEST_F(RestingTest, AClockWatcherWithoutPaceRunsEveryMillisecond) {
    std::vector<DWORD> times;
    Loop(200, [&times] { times.push_back(timeGetTime()); });
    ASSERT_GE(times.size(), 90u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i], times[i - 1] + 1);
}

}  // namespace
