// The table of best games in the running program: where it lies, whether this run keeps games in
// it, the box of F3 that shows it and the box that tells the player a game entered it (or could
// not be kept). The program chooses the folder; a program that chooses none (the tests, the
// robot) keeps nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "best/best_table.h"

// The table's folder ("" for none), and whether games are kept in it this run (otherwise the
// table is only shown).
void UseBestGamesFolder(const std::string& folder, bool keep);
const std::string& BestGamesFolderInUse();
bool KeepingBestGames();
// Everything back to no folder, nothing kept, nothing to tell.
void ResetBestGames();
// The clock that dates a kept game (seconds since 1970); tests set their own.
extern int64_t (*BestGamesClock)();

// A game that ended, with its recording's bytes: kept when it scored and ranks among the ten. The
// player is told on the title that comes back (ShowBestGamesNotice); a game that could not be kept
// is said on the standard error each time and told in a box once a run.
void OfferBestGame(const std::vector<uint8_t>& recording, const RecordingFigures& figures);
// The last game offered entered the table, or could not be kept: a box to show once.
bool BestGamesNoticePending();
// The box of that notice, shown once; nothing when none is pending.
void ShowBestGamesNotice(bool english);
// The box of F3: the table in the language of the other texts.
void ShowBestGamesBox(bool english);

// The texts of the boxes (code page 1252, as every box text): the table, and the notices.
std::string BestTableText(const std::vector<BestGame>& games, bool english);
std::string BestTableCaption(bool english);
std::string BestGameNoticeText(int rank, int32_t score, int32_t level, bool english);
std::string BestGameFailedText(int error, bool english);
// A score with its thousands marked: "12,340" in English, "12.340" in German.
std::string GroupedNumber(int64_t value, bool english);
// Whole per cent of the playfield a count of claimed pixels is, as the game counts it.
int ClaimedShare(int32_t claimedPixels);
// The day and time a game ended, in the player's own time zone: "2026-12-14 02:30" in English,
// "14.12.2026 02:30" in German; "?" when the system cannot tell.
std::string BestGameEndedText(int64_t endedAt, bool english);
