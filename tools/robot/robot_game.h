// The robot at the keyboard of a whole game on the headless back end: it holds the cursor keys
// for each of the player's steps, presses Enter on the level-complete screen, starts a new game
// after game over, and checks what must hold on the field after every frame.
#pragma once

#include <cstdint>
#include <string>

#include "robot/robot.h"
#include "silent_seat.h"

namespace robot {

struct Figures {
    int64_t games = 0;
    int64_t levelsCompleted = 0;
    int32_t highestLevel = 0;  // the highest level number reached, counted from 1
    int64_t frames = 0;
    int64_t steps = 0;
    int64_t captures = 0;
    int64_t livesLost = 0;
    int64_t extraLives = 0;
    int32_t largestCapture = 0;     // pixels
    int64_t droppedSeeds = 0;       // seeds a capture fill could not keep
    int64_t framesWithDrops = 0;    // frames in which that happened
    int64_t unlinedFrames = 0;      // frames after a capture with claimed ground beside open ground
    int64_t besideSnakeFrames = 0;  // ... beside a snake's pixel
    int64_t besideBouncerFrames = 0;  // ... beside a bouncer's or drifter's
    int64_t stalledLevels = 0;        // levels given up because the robot found no way on
    int64_t screenChecks = 0;         // frames whose screen was compared with what they drew
    int64_t screenDiffers = 0;        // ... that showed something else
    int64_t screenCheckNanos = 0;     // the time those comparisons took
};

// Plays on the headless back end with the game's archives in the current folder. One at a time.
class RobotGame {
public:
    // A display, silent sound, the random numbers seeded, and a game started.
    explicit RobotGame(uint32_t seed);
    ~RobotGame();
    RobotGame(const RobotGame&) = delete;
    RobotGame& operator=(const RobotGame&) = delete;

    // One turn of the message loop a frame's time after the last. After game over a new game
    // starts; a level that takes more than stallFrames frames ends the game.
    void Frame();

    // Empty while everything holds after the last frame; otherwise what broke, and where.
    const std::string& Violation() const { return violation_; }

    const Figures& Counts() const { return figures_; }
    const Robot& Player() const { return robot_; }
    void SetStallFrames(int64_t frames) { stallFrames_ = frames; }
    // Games from now on begin at this level number: the level before is won at once, through
    // the level-complete screen.
    void SetFirstLevel(int32_t level);
    // While false the robot keeps its hands off the cursor keys: the caller holds them (or the
    // player stands still). Everything is still checked.
    void SetPlaying(bool playing) { playing_ = playing; }

private:
    void OnKeyPoll(int virtualKey);
    void Check();
    void NewGame();

    Robot robot_;
    Figures figures_;
    std::string violation_;
    std::string screenViolation_;  // the first screen that differed, until Check reports it
    bool enterHeld_ = false;
    int enterPolls_ = 0;
    int escapePolls_ = 0;
    int32_t lastClaimed_ = 0;
    int32_t lastLives_ = 0;
    int32_t lastLevel_ = -1;
    int32_t checkedClaimed_ = -1;
    int64_t levelFrames_ = 0;
    int64_t stallFrames_ = 40000;
    bool giveUp_ = false;
    int32_t firstLevel_ = 1;
    bool playing_ = true;
    int32_t frameBefore_ = -1;  // FrameCount and Lives as the frame began
    int32_t livesBefore_ = 0;
    int32_t screenCheckedFrame_ = -1;
    SilentSeat seat_;  // the switches as they were before the robot sat down
};

// What must hold on the field outside a capture: the two state surfaces equal, the border whole,
// every claimed pixel showing the line or the level's picture, ClaimedPixels counting them, and
// every monster of the level standing on its own code. Empty when all holds.
std::string CheckField();

// What the screen must show right after a game frame's flush: the playfield with the monsters'
// sprites, the player's marker and the status line, composed afresh by the game's own drawing
// calls. Empty when the front buffer shows exactly that; otherwise how much differs, and where.
std::string CheckScreen();

// Pixels of claimed ground (not line) beside a pixel holding the code `beside`: a region claimed
// without a line around it. Their number.
int32_t UnlinedPixels(uint16_t beside);

}  // namespace robot
