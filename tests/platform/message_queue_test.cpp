// The message queue's key-down messages: auto-repeat of a key whose key-down is still unread is
// counted in that message, and no key-down reaches the queue while a message box is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/key_state.h"
#include "platform/win_api.h"

namespace {

constexpr LPARAM WasDown = LPARAM{1} << 30;

using Message = std::tuple<UINT, WPARAM, LPARAM>;

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override { Headless::Reset(); }
    void TearDown() override { Headless::Reset(); }

    static std::vector<Message> ReadAll() {
        std::vector<Message> read;
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            read.emplace_back(msg.message, msg.wParam, msg.lParam);
        return read;
    }
};

Message KeyDown(int key, LPARAM lParam) { return {WM_KEYDOWN, static_cast<WPARAM>(key), lParam}; }

TEST_F(MessageQueueTest, RepeatsOfAnUnreadKeyDownAreCountedInIt) {
    // D presses a key, R repeats it, A queues an activation, X reads every queued message.
    struct Step {
        char what;
        int key;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<Message> read;
    } cases[] = {
        {"repeats while unread",
         {{'D', VK_F1}, {'R', VK_F1}, {'R', VK_F1}, {'X', 0}},
         {KeyDown(VK_F1, 3)}},
        {"repeats after the read",
         {{'D', VK_F1}, {'X', 0}, {'R', VK_F1}, {'R', VK_F1}, {'X', 0}, {'R', VK_F1}, {'X', 0}},
         {KeyDown(VK_F1, 1), KeyDown(VK_F1, 2 | WasDown), KeyDown(VK_F1, 1 | WasDown)}},
        {"presses each queued",
         {{'D', VK_F2}, {'D', VK_F2}, {'X', 0}},
         {KeyDown(VK_F2, 1), KeyDown(VK_F2, 1)}},
        {"only into the newest key-down",
         {{'D', VK_F1}, {'D', VK_ESCAPE}, {'R', VK_ESCAPE}, {'R', VK_F1}, {'X', 0}},
         {KeyDown(VK_F1, 1), KeyDown(VK_ESCAPE, 2), KeyDown(VK_F1, 1 | WasDown)}},
        {"past other messages",
         {{'D', VK_F11}, {'A', 0}, {'R', VK_F11}, {'X', 0}},
         {KeyDown(VK_F11, 2), Message{WM_ACTIVATEAPP, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Message> read;
        for (const Step& step : c.steps) {
            if (step.what == 'D') Headless::PressKey(step.key);
            if (step.what == 'R') Headless::RepeatKey(step.key);
            if (step.what == 'A') Headless::Activate(false);
            if (step.what == 'X')
                for (const Message& message : ReadAll()) read.push_back(message);
        }
        EXPECT_EQ(read, c.read);
        Headless::Reset();
    }
}

// A loop that asks for one key or for the time more often than a game frame does is waiting for
// the answer to change: from the fifth question on the back end rests before each answer. Looking
// at the messages starts the count afresh, and the answers stay those of the keys and the clock.
TEST_F(MessageQueueTest, AWaitThatPollsRestsBetweenItsPolls) {
    Headless::SetKeyDown(VK_RETURN, true);
    const struct {
        const char* what;
        int asks;
        int rests;  // the rests counted so far
        bool (*ask)();
    } steps[] = {
        {"a frame's share of Return", 4, 0, [] { return IsKeyDown(VK_RETURN) == 1; }},
        {"and Space, another key", 4, 0, [] { return IsKeyDown(VK_SPACE) == 0; }},
        {"Return again: a wait", 10, 10, [] { return IsKeyDown(VK_RETURN) == 1; }},
        {"a frame's share of the clock", 4, 10, [] { return timeGetTime() == Headless::Now(); }},
        {"the clock again", 3, 13, [] { return timeGetTime() == Headless::Now(); }},
        {"messages looked at", 0, 13, [] { return PeekMessageA(nullptr, nullptr, 0, 0, 0) == 0; }},
        {"Return after them", 4, 13, [] { return IsKeyDown(VK_RETURN) == 1; }},
    };
    for (const auto& step : steps) {
        for (int i = 0; i < std::max(step.asks, 1); ++i) EXPECT_TRUE(step.ask()) << step.what;
        EXPECT_EQ(Headless::PollRests(), step.rests) << step.what;
    }
}

TEST_F(MessageQueueTest, TheRepeatCountStopsAtItsLargestValue) {
    Headless::PressKey(VK_F1);
    for (int i = 0; i < 70000; ++i) Headless::RepeatKey(VK_F1);
    EXPECT_EQ(ReadAll(), std::vector<Message>{KeyDown(VK_F1, 0xFFFF)});
}

// The box has the keyboard: the keys pressed while it is open reach no window, but the key state
// follows them, and the other messages still queue.
TEST_F(MessageQueueTest, NoKeyDownIsQueuedWhileABoxIsOpen) {
    Headless::PressKey(VK_F1);
    EXPECT_EQ(ReadAll().size(), 1u);
    Headless::OnBox([](const Headless::Box&) {
        Headless::RepeatKey(VK_F1);
        Headless::ReleaseKey(VK_F1);
        Headless::PressKey(VK_F2);
        Headless::ReleaseKey(VK_F2);
        Headless::PressKey(VK_LEFT);  // still held when the box closes
        Headless::Activate(false);
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Help", "Trazo - Help", MB_ICONQUESTION), IDOK);
    EXPECT_EQ(ReadAll(), std::vector<Message>{Message(WM_ACTIVATEAPP, 0, 0)});
    EXPECT_EQ(IsKeyDown(VK_F1), 0);
    EXPECT_EQ(IsKeyDown(VK_LEFT), 1);
    // Closed, it gives the keyboard back.
    Headless::RepeatKey(VK_LEFT);
    EXPECT_EQ(ReadAll(), std::vector<Message>{KeyDown(VK_LEFT, 1 | WasDown)});
}

}  // namespace
