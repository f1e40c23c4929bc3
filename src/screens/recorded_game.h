// Games kept as recordings and played back: every answer the game's key polls receive from its
// first frame to its end, with what the game started from, so that the same game runs again
// exactly. The game's flow calls the Record... hooks; the program chooses recording or a replay.
#pragma once

#include <string>

#include "game/recording_format.h"
#include "platform/files.h"

// Every game started from now on is written when it ends, whole, under the first of path,
// path-2, path-3, ... (RecordingPath) that does not exist yet: an earlier recording is never
// replaced. An empty path stops recording.
void RecordGamesTo(const std::string& path);
// "game.trz" for the first game, "game-2.trz", "game-3.trz", ... for the next ones: the number
// goes before the file name's extension, never into a folder's name (split by the rules).
std::string RecordingPath(const std::string& first, int game,
                          PathRules rules = SystemPathRules());
// Where the last game was written, or "" when none was (or the write failed).
const std::string& LastRecordingWritten();
// "" when games can be recorded to path (its folder takes a new file now; path is no folder,
// device, FIFO or link, and its name is a file's on this system: NewFileNameFault), else "PATH: what is wrong": checked before the first game is played.
std::string RecordingPlaceFault(const std::string& path);
// A game since RecordGamesTo could not be written.
bool RecordingWriteFailed();

// The file read once, as it comes, and decoded; otherwise false and "PATH: what is wrong" in
// fault.
bool ReadRecordingFile(const std::string& path, Recording* recording, std::string* fault);

// The next game started plays the recording back: its random state, language and FastGraphics,
// then its key answers instead of the keyboard's. With tellOutcome its end is said on the standard
// output: "trazo: the replay ended as recorded: level 3, score 1234, ...", or how it differs.
void ReplayGame(Recording recording, bool tellOutcome = false);
// A replay is waiting for its game to start, or playing.
bool ReplayActive();
// Starts the game of the replay that ReplayGame set up.
void StartReplay();
// Every recorded answer has been given.
bool ReplayAtEnd();
// The player leaves the replay: the game is left as with Esc, from any of its screens (a pause
// too). A replay that reached its end is left the same way.
void LeaveReplay();
// P during a replay stops it where it is (and P again goes on); the keys the game polls are the
// recording's, so the pause is the program's.
void ToggleReplayPause();
bool ReplayPaused();
// True once, when the game-over screen of a replayed game has shown long enough to go back to the
// title by itself.
bool ReplayOverShown();
// What the replayed game ended with (its polls, frames and final figures), once it ended or gave
// its last answer; false before.
bool ReplayOutcome(RecordingFigures* figures);
// Everything back to no recording and no replay.
void ResetRecordedGames();

// The figures of the game in hand.
RecordingFigures CurrentFigures();
// The game frames of the game in hand so far.
uint32_t ReplayedFrames();

// Hooks of the game's flow: at the start of StartGame, in every paced game frame before it polls,
// as the game ends (before its level is released), and when the program ends (a game in progress
// is written as far as it went).
void RecordGameStart();
void RecordGameFrame();
void RecordGameEnd();
void RecordProgramEnd();
