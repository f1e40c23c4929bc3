/*
 * Runs the game headlessly with the robot as its player and checks the game's state after every
 * frame. Frame advances the clock, holds Enter while a level is complete and Esc once a level has
 * stalled, runs one state step and tallies figures. The game's key polls come back through
 * OnKeyPoll, where the first poll for the right key in a playing frame compares the screen with a
 * fresh composition and asks the robot for its move. Check then records the first broken rule it
 * finds and counts claimed ground left beside open ground or monsters.
 */
#include "robot/robot_game.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "app/main_loop.h"
#include "audio/effects.h"
#include "audio/music.h"
#include "display/display.h"
#include "display/random.h"
#include "game/capture.h"
#include "game/monsters.h"
#include "game/player.h"
#include "game/playfield.h"
#include "game/score.h"
#include "platform/headless/headless.h"
#include "platform/win_api.h"
#include "screens/game_flow.h"
#include "screens/status_line.h"

namespace robot {

namespace {

// Trail and monster pixels lie on unclaimed ground, so they count as unclaimed along with open
// pixels.
bool IsUnclaimed(uint16_t v) {
    return v == OpenCode || v == TrailCode || v == SnakeCode || v == BouncerCode;
}

std::string Where(const char* what, int32_t x, int32_t y) {
    std::ostringstream text;
    text << what << " at " << x << "," << y;
    return text.str();
}

std::string CheckMonsters() {
    // For example, level index 4 gives n = 5: 4 bouncers, 2 snakes and 1 drifter, each count
    // capped at MaxMonsters.
    const int32_t n = LevelIndex + 1;
    if (BouncerCount != std::min(n - n / 3, MaxMonsters) ||
        SnakeCount != std::min(n / 2, MaxMonsters) || DrifterCount != std::min(n / 3, MaxMonsters))
        return "monster counts do not match the level";
    for (int32_t i = 0; i < BouncerCount; ++i)
        if (ReadPixel(PlayfieldSurface, Bouncers[i].x, Bouncers[i].y) != BouncerCode)
            return Where("a bouncer has lost its pixel", Bouncers[i].x, Bouncers[i].y);
    // A drifter's position is divided by 8 to find its pixel, and that pixel must hold the bouncer
    // code.
    for (int32_t i = 0; i < DrifterCount; ++i)
        if (ReadPixel(PlayfieldSurface, Drifters[i].x / 8, Drifters[i].y / 8) != BouncerCode)
            return Where("a drifter has lost its pixel", Drifters[i].x / 8, Drifters[i].y / 8);
    for (int32_t i = 0; i < SnakeCount; ++i)
        if (ReadPixel(PlayfieldSurface, Snakes[i].x, Snakes[i].y) != SnakeCode)
            return Where("a snake has lost its head", Snakes[i].x, Snakes[i].y);
    return {};
}

}  // namespace

std::string CheckField() {
    // Pitch is in bytes and pixels are 16 bits, so halving it gives the row stride in pixels. The
    // backup is read with the same stride.
    const int stride = PlayfieldSurface->Pitch() / 2;
    const uint16_t* field = PlayfieldSurface->Pixels();
    const uint16_t* backup = BackupSurface->Pixels();
    const int32_t width = ScreenWidth, height = ScreenHeight;
    int32_t claimed = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* row = field + y * stride;
        const uint16_t* copy = backup + y * stride;
        const uint16_t* background = BackgroundCopy + y * width;
        const bool borderRow = y < 2 || y >= height - 2;
        for (int32_t x = 0; x < width; ++x) {
            const uint16_t v = row[x];
            if (v != copy[x]) return Where("the copy differs", x, y);
            // The outer two rows and columns on every side must stay line pixels.
            if ((borderRow || x < 2 || x >= width - 2) && v != LineCode)
                return Where("the border is broken", x, y);
            const bool unclaimed = IsUnclaimed(v);
            // Line pixels count as claimed, so the total matches ClaimedPixels only if the line is
            // included in it.
            claimed += !unclaimed;
            // The background copy is packed at the screen width rather than the surface stride.
            if (!unclaimed && v != LineCode && v != background[x])
                return Where("a claimed pixel does not show the picture", x, y);
        }
    }
    if (claimed != ClaimedPixels) {
        std::ostringstream text;
        text << "ClaimedPixels is " << ClaimedPixels << " but the field has " << claimed;
        return text.str();
    }
    return {};
}

std::string CheckScreen() {
    // Without a front buffer or playfield there is nothing to compare yet, so the check passes.
    if (FrontBuffer == nullptr || PlayfieldSurface == nullptr) return {};
    Surface* composed = nullptr;
    NewSurface(ScreenWidth, ScreenHeight, DDSCAPS_SYSTEMMEMORY, &composed);
    if (composed == nullptr) return "no surface to compose the screen on";
    BlitScreen(composed, PlayfieldSurface);
    // The frame's own drawing, in its order, onto the scratch surface and marking nothing.
    Surface* const back = BackBuffer;
    DirtyList* const dirty = DirtyRects;
    // The drawing calls use the globals, so both are swapped for the scratch surface and put back
    // afterwards. The null dirty list keeps this drawing out of the real frame's dirty areas.
    BackBuffer = composed;
    DirtyRects = nullptr;
    DrawMonsters();
    DrawPlayer();
    DrawStatus();
    BackBuffer = back;
    DirtyRects = dirty;

    const int frontStride = FrontBuffer->Pitch() / 2;
    const int composedStride = composed->Pitch() / 2;
    int64_t differing = 0;
    int32_t firstX = -1, firstY = -1;
    for (int32_t y = 0; y < ScreenHeight; ++y) {
        const uint16_t* shown = FrontBuffer->Pixels() + y * frontStride;
        const uint16_t* meant = composed->Pixels() + y * composedStride;
        for (int32_t x = 0; x < ScreenWidth; ++x) {
            if (shown[x] == meant[x]) continue;
            // Every differing pixel is counted, and only the first one's position is kept for the
            // message.
            if (differing++ == 0) firstX = x, firstY = y;
        }
    }
    composed->Release();
    if (differing == 0) return {};
    std::ostringstream text;
    text << "the screen shows something else than the frame drew in " << differing
         << " pixels, the first at " << firstX << "," << firstY;
    return text.str();
}

int32_t UnlinedPixels(uint16_t beside) {
    const int stride = PlayfieldSurface->Pitch() / 2;
    const uint16_t* field = PlayfieldSurface->Pixels();
    int32_t count = 0;
    // The outermost row and column are skipped, so every neighbour read stays inside the surface.
    for (int32_t y = 1; y + 1 < ScreenHeight; ++y) {
        const uint16_t* row = field + y * stride;
        for (int32_t x = 1; x + 1 < ScreenWidth; ++x) {
            const uint16_t v = row[x];
            if (IsUnclaimed(v) || v == LineCode) continue;
            // A pixel counts once however many of its four neighbours match.
            count += row[x - 1] == beside || row[x + 1] == beside || row[x - stride] == beside ||
                     row[x + stride] == beside;
        }
    }
    return count;
}

RobotGame::RobotGame(uint32_t seed)
    : seat_(TakeSilentSeat()) {
    SeedRandom(seed);
    // From here on the game's key polls reach OnKeyPoll.
    Headless::OnKeyPoll([this](int key) { OnKeyPoll(key); });
    NewGame();
}

RobotGame::~RobotGame() {
    Headless::OnKeyPoll(nullptr);
    LeaveSilentSeat(seat_);
    // Releases every key this class may hold, so no later code finds one still down.
    for (int key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN, VK_ESCAPE})
        Headless::SetKeyDown(key, false);
}

void RobotGame::NewGame() {
    delete GameOverPicture;
    GameOverPicture = nullptr;
    // Esc may still be held from giving up the last game.
    Headless::SetKeyDown(VK_ESCAPE, false);
    giveUp_ = false;
    StartGame();
    if (firstLevel_ > 1) {
        // The level is set two below the wanted number and marked complete. The Enter that Frame
        // then holds moves play on. Check recognises this state by LevelIndex + 2 == firstLevel_.
        LevelIndex = firstLevel_ - 2;
        LevelComplete = true;
    }
    figures_.games += 1;
    robot_.Forget();
    lastClaimed_ = ClaimedPixels;
    lastLives_ = Lives;
    lastLevel_ = LevelIndex;
    levelFrames_ = 0;
    figures_.highestLevel = std::max(figures_.highestLevel, LevelIndex + 1);
}

void RobotGame::SetFirstLevel(int32_t level) {
    firstLevel_ = level;
    // This applies at once only to a game that has not run a frame yet. Otherwise firstLevel_
    // waits for the next NewGame.
    if (level > 1 && LevelIndex == 0 && FrameCount == 0) {
        LevelIndex = level - 2;
        LevelComplete = true;
    }
}

void RobotGame::OnKeyPoll(int virtualKey) {
    // Esc that gives a level up is let go once the game has seen it, so that the wait for its
    // release on the way to the game-over screen ends.
    if (virtualKey == VK_ESCAPE && giveUp_ && ++escapePolls_ > 1)
        Headless::SetKeyDown(VK_ESCAPE, false);
    // Frame sets enterPolls_ to 0 when it presses Enter, so the release comes on the second poll.
    if (virtualKey == VK_RETURN && enterHeld_ && ++enterPolls_ > 1) {
        // Seen once: let go, so that the wait for the key's release ends.
        Headless::SetKeyDown(VK_RETURN, false);
        enterHeld_ = false;
    }
    // The player's step asks for the right key first: that is when the robot decides.
    if (virtualKey != VK_RIGHT || StateProc != GameFrame || LevelComplete) return;
    // The frame's first step, with nothing moved since the flush (a step that costs a life ends
    // before it asks for a key): the screen must show what the frame drew.
    if (FrameCount == frameBefore_ + 1 && FrameCount != screenCheckedFrame_ &&
        Lives == livesBefore_) {
        screenCheckedFrame_ = FrameCount;
        const auto start = std::chrono::steady_clock::now();
        const std::string screen = CheckScreen();
        figures_.screenCheckNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count();
        figures_.screenChecks += 1;
        if (!screen.empty()) {
            figures_.screenDiffers += 1;
            if (screenViolation_.empty()) screenViolation_ = screen;
        }
    }
    if (!playing_) return;
    figures_.steps += 1;
    // Claimed ground only grows within a level, so any rise since the last step counts as one
    // capture.
    if (ClaimedPixels > lastClaimed_) {
        figures_.captures += 1;
        figures_.largestCapture = std::max(figures_.largestCapture, ClaimedPixels - lastClaimed_);
    }
    lastClaimed_ = ClaimedPixels;
    if (Lives < lastLives_) figures_.livesLost += lastLives_ - Lives;
    if (Lives > lastLives_) figures_.extraLives += Lives - lastLives_;
    lastLives_ = Lives;
    const Move move = robot_.Decide();
    // Exactly the chosen key is held. Move::None releases all four.
    for (Move m : {Move::Left, Move::Up, Move::Right, Move::Down})
        Headless::SetKeyDown(KeyFor(m), m == move);
}

void RobotGame::Frame() {
    Headless::AdvanceClock(FrameInterval);
    if (LevelComplete) {
        Headless::SetKeyDown(VK_RETURN, true);
        enterHeld_ = true;
        enterPolls_ = 0;
    }
    // The counts from before the step let Frame record only what this one frame changed.
    const int64_t droppedBefore = DroppedSeeds;
    const bool wasComplete = LevelComplete;
    if (giveUp_) {
        Headless::SetKeyDown(VK_ESCAPE, true);
        escapePolls_ = 0;
    }
    frameBefore_ = FrameCount;
    livesBefore_ = Lives;
    StateProc();
    figures_.frames += 1;
    levelFrames_ += 1;
    if (DroppedSeeds != droppedBefore) {
        figures_.droppedSeeds += DroppedSeeds - droppedBefore;
        figures_.framesWithDrops += 1;
    }
    // After the step, any state other than GameFrame means the game ended.
    if (StateProc != GameFrame) {
        // Game over: the lives lost in its last frame, then a fresh game.
        if (Lives < lastLives_) figures_.livesLost += lastLives_ - Lives;
        NewGame();
        return;
    }
    // wasComplete makes each level count once, on the frame it becomes complete, and not on every
    // frame until Enter is taken.
    if (!wasComplete && LevelComplete) figures_.levelsCompleted += 1;

    if (LevelIndex != lastLevel_) {
        lastLevel_ = LevelIndex;
        levelFrames_ = 0;
        // Resetting lastClaimed_ keeps the new level's ground from being counted as a capture.
        lastClaimed_ = ClaimedPixels;
        robot_.Forget();
        figures_.highestLevel = std::max(figures_.highestLevel, LevelIndex + 1);
    }
    // giveUp_ is set only once per game. The next Frame holds Esc to end the level, and NewGame
    // clears it.
    if (levelFrames_ > stallFrames_ && !giveUp_) {
        figures_.stalledLevels += 1;
        giveUp_ = true;
    }
    Check();
}

void RobotGame::Check() {
    // Only the first violation is kept. Its level and frame suffix is added once, because later
    // calls return here.
    if (!violation_.empty()) return;
    violation_ = screenViolation_;
    if (violation_.empty()) violation_ = CheckField();
    // A level's monsters take their pixels with their first step; a level skipped at a game's
    // start has the first level's monsters.
    if (violation_.empty() && FrameCount > 0 && !(LevelComplete && LevelIndex + 2 == firstLevel_))
        violation_ = CheckMonsters();
    // Only claiming ground can put it beside open ground.
    if (violation_.empty() && ClaimedPixels != checkedClaimed_) {
        checkedClaimed_ = ClaimedPixels;
        if (UnlinedPixels(OpenCode) > 0) figures_.unlinedFrames += 1;
        if (UnlinedPixels(SnakeCode) > 0) figures_.besideSnakeFrames += 1;
        if (UnlinedPixels(BouncerCode) > 0) figures_.besideBouncerFrames += 1;
    }
    if (!violation_.empty()) {
        std::ostringstream text;
        text << violation_ << " (level " << LevelIndex + 1 << ", frame " << FrameCount << ")";
        violation_ = text.str();
    }
}

}  // namespace robot
