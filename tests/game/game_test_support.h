// Shared set-up of the game-rule tests: a headless display, an empty level (no picture, so
// claimed ground shows the plain fallback colour), small playfields drawn from text, the game's
// invariants, and the six effects as constant levels so that a test hears which one played.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "audio/effects.h"
#include "audio/audio_test_support.h"
#include "display/display.h"
#include "game/capture.h"
#include "game/monsters.h"
#include "game/player.h"
#include "game/playfield.h"
#include "game/score.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "platform/win_api.h"
#include "robot/robot_game.h"
#include "support/temp_folder.h"

namespace game_test {

// Map characters: '.' open, '#' line, 'T' trail, 'B' bouncer, 'S' snake, 'c' claimed ground
// showing the background; a space leaves the pixel as it is (and is not compared).
inline uint16_t CodeFor(char c, int32_t x, int32_t y) {
    switch (c) {
    case '.': return OpenCode;
    case '#': return LineCode;
    case 'T': return TrailCode;
    case 'B': return BouncerCode;
    case 'S': return SnakeCode;
    default: return BackgroundCopy[y * ScreenWidth + x];
    }
}

inline int32_t CountClaimed(Surface* surface) {
    int32_t count = 0;
    const uint16_t* pixels = surface->Pixels();
    const int stride = surface->Pitch() / 2;
    for (int32_t y = 0; y < ScreenHeight; ++y)
        for (int32_t x = 0; x < ScreenWidth; ++x) count += IsClaimedValue(pixels[y * stride + x]);
    return count;
}

// The levels of the effects as the mix renders them.
enum : int16_t {
    FilledLevel = 300,
    DeathLevel = 500,
    ExtraLifeLevel = 600,
};

// Each effect's file a constant level of its own, in load order, so that the mix tells which
// of them played.
inline void WriteLevelEffects(const std::array<int16_t, EffectCount>& levels) {
    const char* names[EffectCount] = {"CLICK.WAV", "MONSTER.WAV", "GEFUELLT.WAV",
                                      "LOS.WAV",   "TOT.WAV",     "LEBEN.WAV"};
    for (int i = 0; i < EffectCount; ++i)
        audio_test::WriteFile(names[i], audio_test::LevelWave(levels[i], 500));
}

// The effect heard next (sum of levels; 0 when silent).
inline int16_t Heard() {
    const std::vector<int16_t> mix =
        HeadlessAudio::Render(600);  // longer than an effect: each call hears a fresh start
    return mix.empty() ? 0 : mix[0];
}

// The drawing half of a game frame: the next frame number, moving things erased and drawn again,
// the changes copied to the screen.
inline void ShowFrame() {
    FrameCount += 1;
    EraseMonsters();
    ErasePlayer();
    DrawMonsters();
    DrawPlayer();
    FlushDirty(DirtyRects);
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        HeadlessAudio::Reset();
        ASSERT_EQ(InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL), 1);
        WriteLevelEffects({100, 200, FilledLevel, 400, DeathLevel, ExtraLifeLevel});
        EffectsOff = 0;
        LoadEffects();
        DirtyRects = new DirtyList{};
        Score = 0;
        Lives = 3;
        LevelIndex = 0;
        FrameCount = 0;
        GameOver = false;
        FastGraphics = 0;
        BouncerCount = SnakeCount = DrifterCount = 0;
        SetUpLevel();
        ResetPlayer();
    }
    void TearDown() override {
        ReleaseLevel();
        delete DirtyRects;
        DirtyRects = nullptr;
        ReleaseEffects();
        ShutDownDisplay();
        BouncerCount = SnakeCount = DrifterCount = 0;
        FastGraphics = 0;
        GreenBits = 6;
        std::memset(SpriteTile, 0, sizeof SpriteTile);
    }

    // Draws rows of map characters with their top-left at (x0, y0) on both state surfaces, and
    // counts the claimed pixels anew.
    static void Draw(int32_t x0, int32_t y0, const std::vector<std::string>& rows) {
        for (size_t j = 0; j < rows.size(); ++j)
            for (size_t i = 0; i < rows[j].size(); ++i) {
                if (rows[j][i] == ' ') continue;
                const int32_t x = x0 + static_cast<int32_t>(i), y = y0 + static_cast<int32_t>(j);
                const uint16_t value = CodeFor(rows[j][i], x, y);
                FillSurfaceRect(PlayfieldSurface, x, y, x + 1, y + 1, value);
                FillSurfaceRect(BackupSurface, x, y, x + 1, y + 1, value);
            }
        ClaimedPixels = CountClaimed(PlayfieldSurface);
    }
    static void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t value) {
        FillSurfaceRect(PlayfieldSurface, left, top, right, bottom, value);
        FillSurfaceRect(BackupSurface, left, top, right, bottom, value);
        ClaimedPixels = CountClaimed(PlayfieldSurface);
    }
    // The playfield as map characters ('?' for anything else).
    static std::vector<std::string> Map(int32_t x0, int32_t y0, int32_t width, int32_t height) {
        std::vector<std::string> rows;
        for (int32_t y = y0; y < y0 + height; ++y) {
            std::string row;
            for (int32_t x = x0; x < x0 + width; ++x) {
                const uint16_t v = ReadPixel(PlayfieldSurface, x, y);
                char c = '?';
                for (char k : std::string(".#TBSc"))
                    if (v == CodeFor(k, x, y)) {
                        c = k;
                        break;
                    }
                row += c;
            }
            rows.push_back(row);
        }
        return rows;
    }
    static uint16_t At(int32_t x, int32_t y) { return ReadPixel(PlayfieldSurface, x, y); }

    // What holds outside a capture fill, whatever the rules did.
    static ::testing::AssertionResult InvariantsHold() {
        const std::string broken = robot::CheckField();
        if (broken.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << broken;
    }

    static void Keys(std::initializer_list<int> down) {
        for (int key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) Headless::SetKeyDown(key, false);
        for (int key : down) Headless::SetKeyDown(key, true);
    }
    // Steps the player with the keys held.
    static void Steps(int count, std::initializer_list<int> down) {
        Keys(down);
        for (int i = 0; i < count; ++i) PlayerStep();
        Keys({});
    }
    TempFolder folder_{"game"};
};

// Wanders along claimed ground; once out in the open it goes on, turns, and heads back the way
// it came out, which closes the trail unless a monster gets there first.
class ExcursionPlayer {
public:
    explicit ExcursionPlayer(uint32_t seed) : random_(seed) {}
    void Step() {
        if (!Drawing) {
            if (phase_ != Wander) left_ = 0;  // back on claimed ground: choose anew
            phase_ = Wander;
        } else if (phase_ == Wander) {
            phase_ = Out;  // the key held now took the player out
            out_ = key_;
            left_ = Between(5, 60);
        }
        if (left_ == 0) {
            switch (phase_) {
            case Wander:
                key_ = Keys[random_() % 4];
                left_ = Between(1, 60);
                break;
            case Out:
                phase_ = Across;
                key_ = Keys[(Index(out_) + 1 + 2 * (random_() % 2)) % 4];
                left_ = Between(1, 60);
                break;
            case Across:
                phase_ = Back;
                key_ = Keys[(Index(out_) + 2) % 4];
                left_ = 1000;
                break;
            case Back: break;
            }
        }
        --left_;
        for (int key : Keys) Headless::SetKeyDown(key, key == key_);
        PlayerStep();
    }

private:
    // Clockwise, so that opposite keys are two apart.
    static constexpr int Keys[4] = {VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP};
    static int Index(int key) {
        for (int i = 0; i < 4; ++i)
            if (Keys[i] == key) return i;
        return 0;
    }
    int Between(int low, int high) { return low + static_cast<int>(random_() % (high - low + 1)); }

    enum Phase { Wander, Out, Across, Back };
    std::mt19937 random_;
    Phase phase_ = Wander;
    int key_ = VK_DOWN;
    int out_ = VK_DOWN;
    int left_ = 0;
};

}  // namespace game_test
