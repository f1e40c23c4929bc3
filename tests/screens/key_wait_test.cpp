// The waits for a key to be let go poll without looking at messages; a quit request (the window
// closed, SIGTERM, Ctrl+C, a quit message) still ends them at once, with the key held for good.
#include <gtest/gtest.h>

#include <functional>

#include "display/display.h"
#include "platform/headless/headless.h"
#include "platform/win_api.h"
#include "screens/screen.h"

namespace {

TEST(KeyWaitTest, AQuitRequestEndsTheWaitForAKeyHeldForGood) {
    const struct {
        const char* name;
        std::function<void()> quit;
    } cases[] = {
        {"window closed (or SIGTERM, Ctrl+C)", [] { Headless::CloseWindow(); }},
        {"quit message", [] { PostQuitMessage(0); }},
    };
    for (const auto& c : cases) {
        Headless::Reset();
        ASSERT_EQ(InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL), 1);
        Headless::SetKeyDown(VK_RETURN, true);
        Headless::SetClockStep(1);
        Headless::At(500, c.quit);
        // Only a safety net: the wait must have ended long before.
        Headless::At(100000, [] { Headless::SetKeyDown(VK_RETURN, false); });
        WaitForKeysUp({VK_ESCAPE, VK_RETURN});
        EXPECT_LT(Headless::Now(), 1500u) << c.name;
        EXPECT_TRUE(QuitRequested()) << c.name;
        ShutDownDisplay();
        Headless::Reset();
        EXPECT_FALSE(QuitRequested());
    }
}

}  // namespace
