// The table of best games: the ten best games by score, each one the recording of the whole game,
// kept as files in a folder of the player's own. The files of the table are named by the program
// alone: "game-YYYYMMDD-HHMMSS-SCORE.trz" (the time the game ended, UTC, and its score), with
// "-2", "-3", ... before the extension when two games end in one second with one score. Only such
// names are read, ranked and, when they fall out of the ten, removed: any other file in the folder
// is left alone, and so is anything of such a name that is not a regular file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/recording_format.h"

constexpr int BestGamesKept = 10;
// Entries of the folder looked at, and files of the table's names read: a folder that holds more
// is not the program's doing, and its table is made from the first of them.
constexpr size_t MaxBestFolderEntries = 100000;
constexpr size_t MaxBestFilesRead = 10000;

struct BestGame {
    std::string path;     // in the folder
    std::string name;     // the file's name
    int64_t endedAt = 0;  // seconds since 1970 (UTC), from the name
    int32_t namedScore = 0;
    int number = 1;  // 2, 3, ... for the second, third game of one second and score
    Recording header;  // the header and trailer (the figures), without the key answers
};

// The name of a game that ended at endedAt with score; number 2 and up add "-2", ...; "" for a
// time the name cannot hold (before 1970 or after 9999).
std::string BestGameName(int64_t endedAt, int32_t score, int number);
// Whether name is one that BestGameName gives, and its parts.
bool ParseBestGameName(const std::string& name, int64_t* endedAt, int32_t* score, int* number);
// Higher score first; on equal scores the earlier game (then the lower number, then the name).
bool RanksBefore(const BestGame& a, const BestGame& b);

// The games of the table's names in the folder, best first, read by their two ends alone (a file
// that is not a sound recording by them, or no regular file, is passed over): at most
// MaxBestFilesRead files of at most two small reads each, however large or many they are. false
// with the error when the folder cannot be listed (ENOENT for one that is not there yet).
bool ReadBestGames(const std::string& folder, std::vector<BestGame>* games, int* error);

// A new game offered to the table: its recording's bytes and its figures, and when it ended.
struct KeptGame {
    int error = 0;     // the folder or the write failed (an errno value); nothing is left behind
    int rank = 0;      // 1 to BestGamesKept when it is in the table, 0 when it is not
    std::string path;  // its file, when it was written
};
// Written into the folder (made when missing) when it ranks among the ten, under a name of its
// own that replaces nothing (WriteNewFile); then the games of the table's names beyond the ten are
// removed. Two programs doing this at once each keep their game, and the table is right after.
KeptGame KeepBestGame(const std::string& folder, const std::vector<uint8_t>& recording,
                      int32_t score, int64_t endedAt);
