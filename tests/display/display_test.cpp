// The display set-up with every failure it reports, presentation by flipping, the error box.
#include <gtest/gtest.h>

#include <ostream>

#include "display/display.h"
#include "display/random.h"
#include "platform/headless/headless.h"
#include "platform/win_api.h"

namespace {

// Each test starts from a freshly reset headless platform and ends by shutting the display down,
// so a test that stops early still gives back what it made; tests that shut down on their own rely
// on the second shut-down in TearDown doing no harm.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { Headless::Reset(); }
    void TearDown() override { ShutDownDisplay(); }
    // Asks for a 16-bit, 640 x 480 display; the tests read 1 as success and 0 as a reported
    // failure.
    static int Init() { return InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL); }
    // Walks the surface's own width and height through ReadPixel and stops at the first pixel that
    // differs.
    static bool AllPixels(Surface* surface, uint16_t value) {
        for (int y = 0; y < surface->Height(); ++y)
            for (int x = 0; x < surface->Width(); ++x)
                if (ReadPixel(surface, x, y) != value) return false;
        return true;
    }
};

TEST_F(DisplayTest, SetUpLeavesABlackScreenAndAHiddenCursor) {
    // Setting the headless clock to a known value before set-up lets the last check tie the random
    // seed to it.
    Headless::AdvanceClock(4321);
    ASSERT_EQ(Init(), 1);
    ASSERT_NE(FrontBuffer, nullptr);
    ASSERT_NE(BackBuffer, nullptr);
    ASSERT_NE(AppWindow, nullptr);
    EXPECT_EQ(FrontBuffer->Width(), 640);
    EXPECT_EQ(FrontBuffer->Height(), 480);
    EXPECT_EQ(ScreenWidth, 640);
    EXPECT_EQ(ScreenHeight, 480);
    EXPECT_EQ(ScreenDepth, 16);
    EXPECT_TRUE(AllPixels(FrontBuffer, 0));
    EXPECT_FALSE(Headless::CursorVisible());
    EXPECT_TRUE(Headless::Boxes().empty());
    EXPECT_EQ(RandomState, 4321u);  // seeded from the clock
}

TEST_F(DisplayTest, GreenBitsFollowThePixelLayout) {
    for (int bits : {5, 6}) {
        // The platform is reset inside the loop so each pass starts without the previous pass's
        // layout, and the display is shut down at the end so the next Init builds it anew.
        Headless::Reset();
        Headless::SetGreenBits(bits);
        ASSERT_EQ(Init(), 1);
        EXPECT_EQ(GreenBits, bits);
        ShutDownDisplay();
    }
}

// The step names which headless hook is made to fail, and result is the code that hook returns
// instead of success.
struct Failure {
    enum Step { Create, Cooperative, Mode, Chain } step;
    HRESULT result;
    const char* text;  // null: not reported, the set-up goes on
};

// Lets the test runner name a failing case by its step number and hexadecimal result instead of
// raw bytes.
void PrintTo(const Failure& f, std::ostream* out) {
    *out << "step " << f.step << " result " << std::hex << static_cast<uint32_t>(f.result);
}

class DisplayFailureTest : public DisplayTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(DisplayFailureTest, IsReportedOnceUnderTheDisplayCaption) {
    const Failure& f = GetParam();
    // Exactly one step is made to fail in each case; every other step succeeds.
    switch (f.step) {
    case Failure::Create: Headless::FailDirectDrawCreate(f.result); break;
    case Failure::Cooperative: Headless::FailCooperativeLevel(f.result); break;
    case Failure::Mode: Headless::FailDisplayMode(f.result); break;
    case Failure::Chain: Headless::FailFlippingChain(f.result); break;
    }
    const int result = Init();
    if (f.text == nullptr) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(Headless::Boxes().empty());
        return;
    }
    // A reported failure ends the set-up with 0, one exclamation box under the display caption,
    // and no front buffer.
    EXPECT_EQ(result, 0);
    ASSERT_EQ(Headless::Boxes().size(), 1u);
    EXPECT_EQ(Headless::Boxes()[0].text, f.text);
    EXPECT_EQ(Headless::Boxes()[0].caption, "Direct Draw");
    EXPECT_EQ(Headless::Boxes()[0].type, MB_ICONEXCLAMATION);
    EXPECT_TRUE(Headless::CursorVisible());  // the program is ending: the cursor stays
    EXPECT_EQ(FrontBuffer, nullptr);
    // Giving back what was made is safe whatever failed.
    ShutDownDisplay();
    EXPECT_EQ(DisplayObject, nullptr);
}

// Cooperative-level codes each get their own second line, and a code missing from that table is
// not reported at all; display-mode codes are numbered 1 to 10 in the order listed, while out of
// memory shows only the first line.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, DisplayFailureTest,
    ::testing::Values(Failure{Failure::Create, DDERR_GENERIC, "Cannot be initialized!"},
                      Failure{Failure::Cooperative, DDERR_INVALIDOBJECT,
                              "SetCooperativeLevel failed!\nInvalid object!"},
                      Failure{Failure::Cooperative, DDERR_HWNDALREADYSET,
                              "SetCooperativeLevel failed!\nAlready set HWND!"},
                      Failure{Failure::Cooperative, DDERR_EXCLUSIVEMODEALREADYSET,
                              "SetCooperativeLevel failed!\nAlready set EXCLUSIVEMODE!"},
                      Failure{Failure::Cooperative, DDERR_HWNDSUBCLASSED,
                              "SetCooperativeLevel failed!\nHWND subclassed!"},
                      Failure{Failure::Cooperative, DDERR_OUTOFMEMORY,
                              "SetCooperativeLevel failed!\nOut of memory!"},
                      Failure{Failure::Cooperative, DDERR_INVALIDPARAMS,
                              "SetCooperativeLevel failed!\nInvalid params!"},
                      Failure{Failure::Cooperative, DDERR_GENERIC,
                              nullptr},  // not in the table: goes on
                      Failure{Failure::Mode, DDERR_GENERIC, "SetDisplayMode failed!\n1"},
                      Failure{Failure::Mode, DDERR_INVALIDMODE, "SetDisplayMode failed!\n2"},
                      Failure{Failure::Mode, DDERR_INVALIDOBJECT, "SetDisplayMode failed!\n3"},
                      Failure{Failure::Mode, DDERR_INVALIDPARAMS, "SetDisplayMode failed!\n4"},
                      Failure{Failure::Mode, DDERR_LOCKEDSURFACES, "SetDisplayMode failed!\n5"},
                      Failure{Failure::Mode, DDERR_NOEXCLUSIVEMODE, "SetDisplayMode failed!\n6"},
                      Failure{Failure::Mode, DDERR_SURFACEBUSY, "SetDisplayMode failed!\n7"},
                      Failure{Failure::Mode, DDERR_UNSUPPORTED, "SetDisplayMode failed!\n8"},
                      Failure{Failure::Mode, DDERR_UNSUPPORTEDMODE, "SetDisplayMode failed!\n9"},
                      Failure{Failure::Mode, DDERR_WASSTILLDRAWING, "SetDisplayMode failed!\n10"},
                      Failure{Failure::Mode, DDERR_OUTOFMEMORY, "SetDisplayMode failed!"},
                      Failure{Failure::Chain, DDERR_OUTOFMEMORY, "Cannot create Buffers!"}));

// Trace: the first Present shows 0x1111 and hands back the black frame; after clearing to 0x2222,
// one flip shows 0x2222 with 0x1111 behind, and the second flip swaps them back.
TEST_F(DisplayTest, PresentExchangesTheBuffers) {
    ASSERT_EQ(Init(), 1);
    ClearBackBuffer(0x1111);
    Present();
    EXPECT_TRUE(AllPixels(FrontBuffer, 0x1111));
    EXPECT_TRUE(AllPixels(BackBuffer, 0));  // the frame that was visible before
    ClearBackBuffer(0x2222);
    Present();
    Present();  // two flips without drawing: each buffer holds what it held before
    EXPECT_TRUE(AllPixels(FrontBuffer, 0x1111));
    EXPECT_TRUE(AllPixels(BackBuffer, 0x2222));
}

TEST_F(DisplayTest, PresentRestoresALostFrontBufferAndFlips) {
    ASSERT_EQ(Init(), 1);
    ClearBackBuffer(0x0F0F);
    // Lost but restorable: Present must restore the front buffer and still flip, so the back
    // buffer's colour appears on it.
    FrontBuffer->SetLost(true, false);
    Present();
    EXPECT_EQ(FrontBuffer->IsLost(), DD_OK);
    EXPECT_EQ(ReadPixel(FrontBuffer, 10, 10), 0x0F0F);
}

TEST_F(DisplayTest, PresentGivesUpOnAFrontBufferThatStaysLost) {
    ASSERT_EQ(Init(), 1);
    // Lost with restoring refused as well: Present has to return rather than retry forever, and
    // the buffer is left lost.
    FrontBuffer->SetLost(true, true);
    Present();  // returns
    EXPECT_EQ(FrontBuffer->IsLost(), DDERR_SURFACELOST);
}

TEST_F(DisplayTest, ErrorBoxShowsTheDesktopAndTheCursorWhileOpen) {
    ASSERT_EQ(Init(), 1);
    bool cursorDuringBox = false;
    // The callback runs while the box is open, so it records the cursor state at that moment
    // rather than after the box closes.
    Headless::OnBox([&](const Headless::Box&) { cursorDuringBox = Headless::CursorVisible(); });
    const int shows = Headless::DesktopShows();
    ShowError("Something", "Caption");
    EXPECT_TRUE(cursorDuringBox);
    EXPECT_FALSE(Headless::CursorVisible());
    // One extra desktop show per box, and the cursor is hidden again once the box closes.
    EXPECT_EQ(Headless::DesktopShows(), shows + 1);
    ASSERT_EQ(Headless::Boxes().size(), 1u);
    EXPECT_EQ(Headless::Boxes()[0].text, "Something");
}

TEST_F(DisplayTest, ErrorBoxWithoutADisplayStillShows) {
    // With no display set up the box still appears with the given caption, and no desktop show is
    // counted.
    ShowError("No display", "Error reading file");
    ASSERT_EQ(Headless::Boxes().size(), 1u);
    EXPECT_EQ(Headless::Boxes()[0].caption, "Error reading file");
    EXPECT_EQ(Headless::DesktopShows(), 0);
}

TEST(RandomTest, FollowsTheLinearCongruentialSequence) {
    SeedRandom(0);
    // NextRandom first advances the state as state * 1103515245 + 12345 mod 2^32, then returns
    // bits 16 to 30: 3554416254 >> 16 is 54236, and 54236 & 0x7FFF is 21468.
    EXPECT_EQ(NextRandom(), 0);  // state 12345 >> 16
    EXPECT_EQ(RandomState, 12345u);
    EXPECT_EQ(NextRandom(), 21468);  // (12345 * 1103515245 + 12345) mod 2^32 = 3554416254
    // Seeding with the largest state checks that the multiply wraps without leaving the 0 to 32767
    // range over 1000 draws.
    SeedRandom(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        const int value = NextRandom();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}

}  // namespace
