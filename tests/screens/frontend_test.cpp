// The whole program on the headless back end, from WinMain to its exit code, driven by scripted
// keys on the virtual clock: title, menu, credits, a game, game over, the title again and the
// slideshow, in English and German, with what each screen shows, plays and sounds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "audio/audio_test_support.h"
#include "audio/effects.h"
#include "audio/music.h"
#include "display/display.h"
#include "game/game_test_support.h"
#include "game/monsters.h"
#include "image/image_loader.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "platform/win_api.h"
#include "screens/credits.h"
#include "screens/game_flow.h"
#include "screens/slideshow.h"
#include "screens/title.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Effects at levels that add up to tell which of them played together.
enum : int16_t { Click = 64, Filled = 256, Go = 512, Death = 1024 };

// A picture of the game's data, decoded as the game decodes it, to compare the screen with.
struct Expected {
    explicit Expected(const char* name) { LoadImageFile(name, &surface, nullptr); }
    ~Expected() {
        if (surface) surface->Release();
    }
    Expected(const Expected&) = delete;
    Expected& operator=(const Expected&) = delete;
    uint16_t At(int32_t x, int32_t y) const { return ReadPixel(surface, x, y); }
    Surface* surface = nullptr;
};

// The share of a grid of sample points at which the surface shows the picture.
double Matches(Surface* screen, const char* name) {
    const Expected picture(name);
    if (picture.surface == nullptr) return 0.0;
    int same = 0, all = 0;
    for (int32_t y = 1; y < 480; y += 9)
        for (int32_t x = 1; x < 640; x += 9) {
            same += ReadPixel(screen, x, y) == picture.At(x, y);
            ++all;
        }
    return static_cast<double>(same) / all;
}

class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = getenv(name);
            saved_.emplace_back(name, value ? value : "");
            unsetenv(name);
        }
        Headless::Reset();
        HeadlessAudio::Reset();
        Headless::SetClockStep(1);  // every poll takes a millisecond, so waits come to an end
        for (const char* archive : {"DATA.ONE", "VIDEO.ONE", "ONLY.ONE"})
            fs::copy_file(fs::path(TRAZO_GAME_DATA_DIR) / archive, folder_.Path() / archive);
        // Modules that stay silent, named so that the test can tell which one plays.
        for (const auto& [file, title] :
             {std::pair{"SOUND/TITEL.MOD", "title"}, std::pair{"SOUND/SPIEL.MOD", "game"},
              std::pair{"SOUND/WERBE.MOD", "exit"}}) {
            audio_test::Bytes module = audio_test::SquareModule(63);
            std::fill_n(module.begin(), 20, 0);
            std::copy_n(title, std::strlen(title), module.begin());
            audio_test::WriteFile(file, module);
        }
        game_test::WriteLevelEffects({Click, 128, Filled, Go, Death, 2048});
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
    }

    // Steps a key press apart: each presses its key, lets go of it a moment later, and looks at
    // the screen once the program has settled on what the key led to.
    struct Step {
        std::vector<int> keys;  // pressed together; none: only a look
        std::function<void()> look;
        DWORD settle = 300;
    };
    // The number of looks taken before the program ended.
    size_t Run(std::vector<Step> steps) {
        steps_ = std::move(steps);
        DWORD time = 500;  // the title is up
        for (size_t i = 0; i < steps_.size(); ++i) {
            const Step& step = steps_[i];
            const std::vector<int> keys = step.keys;
            Headless::At(time, [keys] {
                for (int key : keys) Headless::PressKey(key);
            });
            Headless::At(time + 40, [keys] {
                for (int key : keys) Headless::ReleaseKey(key);
            });
            time += step.settle;
            Headless::At(time, [this, i] {
                SCOPED_TRACE("step " + std::to_string(i + 1));
                if (steps_[i].look) steps_[i].look();
                looked_ = i + 1;
            });
            time += 10;
        }
        // A program that does not end by its keys is closed, so that no test can hang.
        Headless::At(time + 5000, [] { Headless::CloseWindow(); });
        looked_ = 0;
        exitCode_ = RunWinMain(WinMain);
        EXPECT_FALSE(Headless::Starved());
        return looked_;
    }

    static std::string Music() { return CurrentModule ? CurrentModule->name : "(none)"; }
    // The effects that played since the last look.
    static int Heard() {
        const std::vector<int16_t> mix = HeadlessAudio::Render(600);
        return mix.empty() ? 0 : mix[0];
    }
    static void Shows(const char* name, double share = 0.98) {
        EXPECT_GE(Matches(FrontBuffer, name), share) << name;
    }

    TempFolder folder_{"front-end"};
    std::vector<std::pair<std::string, std::string>> saved_;
    std::vector<Step> steps_;
    size_t looked_ = 0;
    int exitCode_ = -1;
};

// The same run in both languages, chosen by the locale; F2, a hot key, works on every screen.
class WholeProgramTest : public FrontEndTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WholeProgramTest, FromTitleToTheLastSlide) {
    const bool english = GetParam();
    setenv("LANG", english ? "en_US.UTF-8" : "de_DE.UTF-8", 1);
    const char* menu1 = english ? "EMENU1.JPG" : "MENU1.JPG";
    const char* menu2 = english ? "EMENU2.JPG" : "MENU2.JPG";
    const char* menu3 = english ? "EMENU3.JPG" : "MENU3.JPG";
    const char* makersName = english ? "EMAKERS.PIX" : "MAKERS.PIX";
    uint8_t fast = 0;
    // F2 on the screen showing: the sprite flag turns over and the screen stays.
    const auto f2 = [&fast](StateProcedure screen) {
        return Step{{VK_F2}, [&fast, screen] {
                        fast = static_cast<uint8_t>(~fast);
                        EXPECT_EQ(FastGraphics, fast);
                        EXPECT_EQ(StateProc, screen);
                    }};
    };
    DWORD revealStart = 0;
    const std::vector<Step> steps = {
        {{},
         [=] {
             EXPECT_EQ(StateProc, TitleProc);
             Shows("TITEL.JPG");
             EXPECT_EQ(Music(), "title");
         }},
        f2(TitleProc),
        {{VK_RETURN},
         [=] {
             EXPECT_EQ(StateProc, MenuStartProc);
             Shows(menu1);
             EXPECT_EQ(Heard(), 0);  // the title's key makes no click
         }},
        {{VK_DOWN},
         [=] {
             EXPECT_EQ(StateProc, MenuCreditsProc);
             Shows(menu2);
             EXPECT_EQ(Heard(), Click);
         }},
        // The credits: even columns from the left, then odd ones from the right, 2 ms apart.
        {{VK_RETURN}, [&] { revealStart = Headless::Now() - 300; }, 300},
        {{},
         [&] {
             EXPECT_EQ(StateProc, CreditsProc);
             EXPECT_GE(Headless::Now() - revealStart, 1280u);
             // Both buffers hold the finished screen: the makers over the logo.
             const Expected logo("VTLOGO.JPG"), makers(makersName);
             int over = 0;
             for (int32_t y = 0; y < 480; y += 4)
                 for (int32_t x = 0; x < 640; x += 3) {
                     const uint16_t want = makers.At(x, y) ? makers.At(x, y) : logo.At(x, y);
                     ASSERT_EQ(ReadPixel(FrontBuffer, x, y), want) << x << "," << y;
                     ASSERT_EQ(ReadPixel(BackBuffer, x, y), want) << x << "," << y;
                     over += makers.At(x, y) != 0;
                 }
             EXPECT_GT(over, 500);
             EXPECT_EQ(Heard(), Click);
         },
         2500},
        f2(CreditsProc),  // each column waits 2 ms, and every poll here takes one
        {{VK_ESCAPE},
         [=] {
             EXPECT_EQ(StateProc, MenuCreditsProc);
             Shows(menu2);
             EXPECT_EQ(LogoSurface, nullptr);
             EXPECT_EQ(MakersSurface, nullptr);
         }},
        {{VK_UP}, [=] { EXPECT_EQ(StateProc, MenuStartProc); }},
        f2(MenuStartProc),
        {{VK_RETURN},
         [=] {
             EXPECT_EQ(StateProc, GameFrame);
             EXPECT_EQ(Music(), "game");
             EXPECT_EQ(Heard(), Click + Go);
             EXPECT_EQ(TitlePicture, nullptr);
             EXPECT_EQ(ReadPixel(FrontBuffer, 0, 479), 0x001F);  // the field's border
         }},
        {{VK_F8}, [=] { EXPECT_EQ(MusicOff, 1); }},
        {{0x50}, [=] { EXPECT_EQ(StateProc, PauseFrame); }},
        f2(PauseFrame),
        {{0x50}, [=] { EXPECT_EQ(StateProc, GameFrame); }},
        {{VK_ESCAPE},
         [=] {
             EXPECT_EQ(StateProc, GameOverFrame);
             EXPECT_EQ(Heard(), Death);
             EXPECT_EQ(Music(), "(none)");  // F8 switched it off
         }},
        f2(GameOverFrame),
        {{VK_RETURN},
         [=] {
             EXPECT_EQ(StateProc, TitleProc);
             Shows("TITEL.JPG");
             EXPECT_EQ(MusicOff, 0);  // on again for the next game
             for (Picture* picture : {TitlePicture, MenuPicture1, MenuPicture2, MenuPicture3})
                 ASSERT_NE(picture, nullptr);
         }},
        {{VK_ESCAPE}, [=] { EXPECT_EQ(StateProc, MenuStartProc); }},
        {{VK_DOWN}, {}},
        {{VK_DOWN},
         [=] {
             EXPECT_EQ(StateProc, MenuQuitProc);
             Shows(menu3);
         }},
        {{VK_DOWN}, [=] { EXPECT_EQ(StateProc, MenuQuitProc); }},  // no wrap-around
        {{VK_RETURN},
         [=] {
             EXPECT_EQ(StateProc, SlideshowProc);
             EXPECT_EQ(Music(), "exit");
             Shows("FELD2.JPG");
         }},
        f2(SlideshowProc),
        {{VK_SPACE}, [=] { Shows("FELD4.JPG"); }},
        {{VK_ESCAPE, VK_SPACE}, [=] { Shows("FELD6.JPG"); }},  // two keys at once: one slide
        {{VK_RETURN}, [=] { Shows("FELD8.JPG"); }},
        {{VK_RETURN}, [=] { Shows("FELD10.JPG"); }},
        {{VK_RETURN},
         [=] {
             Shows("WERBUNG.JPG");
             EXPECT_EQ(SlideNumber, 12);
         }},
        {{VK_RETURN}, {}, 100},
    };
    EXPECT_EQ(Run(steps), steps.size() - 1);  // the last key ends the program before its look
    EXPECT_EQ(exitCode_, 0);
    EXPECT_EQ(StateProc, nullptr);
    EXPECT_EQ(SlideSurface, nullptr);
    FastGraphics = 0;
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeProgramTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "English" : "German"; });

TEST_F(FrontEndTest, TheRevealGoesEvenColumnsRightwardsThenOddColumnsLeftwards) {
    setenv("LANG", "en_US.UTF-8", 1);
    // The columns shown at a moment of the reveal, on a row where the makers picture differs
    // from the logo in many columns.
    struct Seen {
        int evenLeft = 0, evenRight = 0, oddLeft = 0, oddRight = 0;
    };
    std::vector<Seen> seen;
    const auto look = [&seen] {
        const Expected logo("VTLOGO.JPG"), makers("EMAKERS.PIX");
        Seen s;
        for (int32_t y = 260; y < 480; y += 2)
            for (int32_t x = 0; x < 640; ++x) {
                const uint16_t m = makers.At(x, y);
                if (m == 0 || m == logo.At(x, y) || ReadPixel(FrontBuffer, x, y) != m) continue;
                (x % 2 == 0 ? (x < 320 ? s.evenLeft : s.evenRight)
                            : (x < 320 ? s.oddLeft : s.oddRight)) += 1;
            }
        seen.push_back(s);
    };
    // Every poll takes a millisecond here, so a column takes three: the first pass ends about
    // 960 ms in. Looks in the first pass and in the second.
    EXPECT_EQ(Run({{{VK_RETURN}, {}},
                   {{VK_DOWN}, {}},
                   {{VK_RETURN}, look, 400},
                   {{}, look, 1000},
                   {{}, {}, 1500},
                   {{VK_ESCAPE}, {}},
                   {{VK_ESCAPE}, {}, 100}}),
              6u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[0].evenLeft, 100);
    EXPECT_EQ(seen[0].evenRight, 0);
    EXPECT_EQ(seen[0].oddLeft + seen[0].oddRight, 0);
    EXPECT_GT(seen[1].evenRight, 100);
    EXPECT_GT(seen[1].oddRight, 100);
    EXPECT_EQ(seen[1].oddLeft, 0);
    EXPECT_EQ(exitCode_, 0);
}

TEST_F(FrontEndTest, EscapeOnTheCreditsEntryEndsAtOnceAndOnTheFirstEntryShowsTheSlides) {
    setenv("LANG", "en_US.UTF-8", 1);
    Run({{{VK_ESCAPE}, {}},
         {{VK_DOWN}, {}},
         {{VK_ESCAPE},
          [] {
              ADD_FAILURE() << "the program should have ended";  // never looked at
          },
          100}});
    EXPECT_EQ(exitCode_, 0);
    EXPECT_EQ(looked_, 2u);
    EXPECT_EQ(Music(), "(none)");  // no exit music: no slideshow
    looked_ = 3;                   // the last look was not due

    Headless::Reset();
    HeadlessAudio::Reset();
    Headless::SetClockStep(1);
    EXPECT_EQ(Run({{{VK_ESCAPE}, {}},
                   {{VK_ESCAPE},
                    [] {
                        EXPECT_EQ(StateProc, SlideshowProc);
                        Shows("FELD2.JPG");
                    }},
                   {{VK_ESCAPE}, [] { Shows("FELD4.JPG"); }},
                   {{VK_ESCAPE}, {}},
                   {{VK_ESCAPE}, {}},
                   {{VK_ESCAPE}, {}},
                   {{VK_ESCAPE}, {}, 100}}),
              7u);
    EXPECT_EQ(exitCode_, 0);
}

TEST_F(FrontEndTest, AHeldKeyAdvancesExactlyOneScreen) {
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(Run({{{}, [] { Headless::SetKeyDown(VK_RETURN, true); }},
                   {{},
                    [] {
                        // Held for a second: the menu shows, and no game has started.
                        EXPECT_EQ(StateProc, MenuStartProc);
                        Shows("EMENU1.JPG");
                    },
                    1000},
                   {{}, [] { Headless::SetKeyDown(VK_RETURN, false); }},
                   {{},
                    [] {
                        EXPECT_EQ(StateProc, MenuStartProc);
                        Shows("EMENU1.JPG");
                    }},
                   {{VK_DOWN}, {}},
                   {{VK_ESCAPE}, {}, 100}}),
              5u);  // the last key ends the program before its look
    EXPECT_EQ(exitCode_, 0);
}

TEST_F(FrontEndTest, EnterWinsOverF1OnTheTitleAndTheMenuDoesNotWrapUpwards) {
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(Run({{{VK_RETURN, VK_F1},
                    [] {
                        EXPECT_EQ(StateProc, MenuStartProc);
                        Shows("EMENU1.JPG");
                    }},
                   {{VK_UP},
                    [] {
                        // Up on the first entry: nothing moves and nothing clicks.
                        EXPECT_EQ(StateProc, MenuStartProc);
                        Shows("EMENU1.JPG");
                        EXPECT_EQ(Heard(), 0);
                    }},
                   {{VK_DOWN}, [] { EXPECT_EQ(StateProc, MenuCreditsProc); }},
                   {{VK_ESCAPE}, {}, 100}}),
              3u);
    EXPECT_EQ(exitCode_, 0);
    // F1's own help box, from the window procedure; no welcome box from the title.
    const auto& boxes = Headless::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Trazo - Help");
}

TEST_F(FrontEndTest, UpOnTheLastMenuEntryGoesBackToTheCredits) {
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(Run({{{VK_RETURN}, {}},
                   {{VK_DOWN}, {}},
                   {{VK_DOWN}, [] { EXPECT_EQ(StateProc, MenuQuitProc); }},
                   {{VK_UP},
                    [] {
                        EXPECT_EQ(StateProc, MenuCreditsProc);
                        Shows("EMENU2.JPG");
                    }},
                   {{VK_ESCAPE}, {}, 100}}),
              4u);  // Esc on the credits entry ends the program at once
    EXPECT_EQ(exitCode_, 0);
}

TEST_F(FrontEndTest, WelcomeBoxInBothLanguagesAndTheGermanMenu) {
    for (const char* lang : {"en_US.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(lang);
        const bool english = lang[0] == 'e';
        setenv("LANG", lang, 1);
        Headless::Reset();
        HeadlessAudio::Reset();
        Headless::SetClockStep(1);
        EXPECT_EQ(Run({{{VK_F1}, {}},
                       {{VK_RETURN}, [english] { Shows(english ? "EMENU1.JPG" : "MENU1.JPG"); }},
                       {{VK_DOWN}, [english] { Shows(english ? "EMENU2.JPG" : "MENU2.JPG"); }},
                       {{VK_ESCAPE}, {}, 100}}),
                  3u);
        EXPECT_EQ(exitCode_, 0);
        // The title's welcome box, then the help box of the F1 key itself.
        const auto& boxes = Headless::Boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, WelcomeCaption);
        EXPECT_EQ(boxes[0].text, WelcomeText(english));
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONQUESTION));
        EXPECT_EQ(boxes[1].caption, english ? "Trazo - Help" : "Trazo - Hilfe");
        const std::string& text = boxes[0].text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16);
        EXPECT_EQ(text.rfind(english ? "Welcome to Trazo!\n\nAnother VELVET Thunder\n"
                                     : "Willkommen bei Trazo!\n\nEin neues VELVET Thunder\n",
                             0),
                  0u);
        EXPECT_NE(text.find(english ? "Coding:\t" : "Programmierung:\t"), std::string::npos);
        EXPECT_NE(text.find(english ? "\nF1 is your help-key ...\n"
                                    : "\nF1 f\xFC"
                                      "r Hilfe im Spiel ...\n"),
                  std::string::npos);
    }
}

// F1 held for a second and a half, each box read for two: one help box wherever it is held. The
// title waits for F1 to be let go and shows its welcome box first; the menu leaves F1 to the
// window procedure, whose box opens at once and has the keyboard until after F1 is let go.
TEST_F(FrontEndTest, F1HeldGivesOneHelpBox) {
    setenv("LANG", "en_US.UTF-8", 1);
    Headless::OnBox([](const Headless::Box&) { Headless::AdvanceClock(2000); });
    const auto hold = [] {
        const DWORD now = Headless::Now();
        Headless::PressKey(VK_F1);
        for (DWORD t = 500; t < 1500; t += 33)
            Headless::At(now + t, [] { Headless::RepeatKey(VK_F1); });
        Headless::At(now + 1500, [] { Headless::ReleaseKey(VK_F1); });
    };
    const auto captions = [] {
        std::vector<std::string> seen;
        for (const Headless::Box& box : Headless::Boxes()) seen.push_back(box.caption);
        return seen;
    };
    const std::string welcome = WelcomeCaption, help = "Trazo - Help";
    bool held = false;
    EXPECT_EQ(Run({{{},
                    [&] {
                        // F1 goes down as the title looks at it.
                        Headless::OnKeyPoll([&held, hold](int key) {
                            if (key != VK_F1 || held) return;
                            held = true;
                            hold();
                        });
                    }},
                   {{},
                    [&] {
                        Headless::OnKeyPoll({});
                        EXPECT_TRUE(held);
                        EXPECT_EQ(StateProc, TitleProc);
                        EXPECT_EQ(captions(), (std::vector{welcome, help}));
                    },
                    6000},
                   {{VK_RETURN},
                    [&] {
                        EXPECT_EQ(StateProc, MenuStartProc);
                        hold();
                    }},
                   {{},
                    [&] {
                        EXPECT_EQ(StateProc, MenuStartProc);
                        EXPECT_EQ(captions(), (std::vector{welcome, help, help}));
                    },
                    4000},
                   {{VK_RETURN},
                    [&] {
                        EXPECT_EQ(StateProc, GameFrame);
                        hold();
                    }},
                   {{},
                    [&] {
                        EXPECT_EQ(StateProc, GameFrame);
                        EXPECT_EQ(captions(), (std::vector{welcome, help, help, help}));
                    },
                    4000},
                   {{VK_ESCAPE}, [] { EXPECT_EQ(StateProc, GameOverFrame); }}}),
              7u);
    Headless::OnKeyPoll({});
    Headless::OnBox({});
}

// A quit request while a box is open (the window closed, SIGTERM, Ctrl+C) ends the program in
// order at once: F1 on the title opens the welcome box, and the help box that F1 itself would
// open next is never shown.
TEST_F(FrontEndTest, AQuitWhileABoxIsOpenEndsTheProgramWithoutAnotherBox) {
    setenv("LANG", "en_US.UTF-8", 1);
    Headless::OnBox([](const Headless::Box&) { Headless::CloseWindow(); });
    Run({{{VK_F1}, {}}, {{VK_RETURN}, {}}});
    Headless::OnBox({});
    EXPECT_EQ(looked_, 0u);  // ended before the first look
    EXPECT_EQ(exitCode_, 0);
    ASSERT_EQ(Headless::Boxes().size(), 1u);
    EXPECT_EQ(Headless::Boxes()[0].caption, WelcomeCaption);
    EXPECT_EQ(FrontBuffer, nullptr);  // shut down in order
}

// Between the runs of a still screen's procedure the loop rests, and a key pressed meanwhile
// reaches the procedure within 10 ms: the title, the menu's entries, the credits after their
// reveal, the pause and the game-over screen. The game itself looks at its keys once a frame.
TEST_F(FrontEndTest, StillScreensRestAndSeeAKeyWithinTenMilliseconds) {
    setenv("LANG", "en_US.UTF-8", 1);
    const struct {
        StateProcedure screen;  // the screen the key is pressed on
        int key;
        DWORD settle;  // after the previous key: the screen stands still for most of it
    } presses[] = {
        {TitleProc, VK_RETURN, 2000},      {MenuStartProc, VK_DOWN, 1000},
        {MenuCreditsProc, VK_RETURN, 1000}, {CreditsProc, VK_RETURN, 4000},
        {MenuCreditsProc, VK_UP, 1000},    {MenuStartProc, VK_RETURN, 1000},
        {GameFrame, PauseKey, 1000},       {PauseFrame, PauseKey, 1000},
        {GameFrame, VK_ESCAPE, 1000},      {GameOverFrame, VK_RETURN, 1000},
    };
    int waitingFor = 0;
    DWORD pressedAt = 0;
    std::vector<int> seenAfter(std::size(presses), -1);  // -1: never seen
    size_t current = 0;
    Headless::OnKeyPoll([&](int key) {
        if (key != waitingFor) return;
        seenAfter[current] = static_cast<int>(Headless::Now() - pressedAt);
        waitingFor = 0;
    });
    DWORD time = 0;
    DWORD restedBefore = 0;
    for (size_t i = 0; i < std::size(presses); ++i) {
        const auto& press = presses[i];
        const DWORD quietFrom = time + press.settle / 2;
        time += press.settle;
        Headless::At(quietFrom, [&restedBefore] { restedBefore = Headless::RestedMilliseconds(); });
        Headless::At(time - 1, [&, i, quietFrom, press] {
            SCOPED_TRACE("before key " + std::to_string(i + 1));
            EXPECT_EQ(StateProc, press.screen);
            // Still screens rest for nearly all of the time they stand (each poll of the
            // headless clock takes a millisecond of its own).
            if (press.screen != GameFrame) {
                EXPECT_GE(Headless::RestedMilliseconds() - restedBefore,
                          (Headless::Now() - quietFrom) * 8 / 10);
            }
        });
        Headless::At(time, [&, i, time, press] {
            current = i;
            waitingFor = press.key;
            pressedAt = time;
            Headless::PressKey(press.key);
        });
        Headless::At(time + 60, [press] { Headless::ReleaseKey(press.key); });
    }
    Headless::At(time + 1000, [] { Headless::CloseWindow(); });
    RunWinMain(WinMain);
    Headless::OnKeyPoll({});
    for (size_t i = 0; i < std::size(presses); ++i) {
        SCOPED_TRACE("key " + std::to_string(i + 1));
        const int bound = presses[i].screen == GameFrame ? FrameInterval + 10 : 10;
        EXPECT_GE(seenAfter[i], 0);
        EXPECT_LE(seenAfter[i], bound);
    }
}

}  // namespace
