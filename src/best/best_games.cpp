/*
 * Holds the run's best-games state in one private State record: UseBestGamesFolder sets its folder
 * and keep flag, OfferBestGame fills its pending notice and ShowBestGamesNotice empties it again.
 * OfferBestGame passes the recording to KeepBestGame, dated by BestGamesClock, and records either
 * the rank the game reached or the errno of a failure; failures fill the notice only until one
 * failure box has been shown. The text functions build the box texts from table rows, marking
 * scores with GroupedNumber, shares with ClaimedShare and end times with BestGameEndedText.
 */
#include "best/best_games.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "display/display.h"
#include "display/surface.h"
#include "platform/win_api.h"

namespace {

struct State {
    std::string folder;
    bool keep = false;
    // The notice for the title: the rank of the last game kept, or a failure to tell.
    bool noticePending = false;
    int rank = 0;
    int32_t score = 0;
    int32_t level = 0;
    // failed picks the failure box over the rank box; error holds the errno whose text that box
    // shows.
    bool failed = false;
    int error = 0;
    // Set once the failure box has been shown, so later failures of the run only reach the
    // standard error.
    bool failureTold = false;
};

// ResetBestGames replaces the whole record, so every field starts from these defaults again.
State BestState;

int64_t SystemClock() { return static_cast<int64_t>(std::time(nullptr)); }

// "3rd", "11th", "22nd", ...
std::string EnglishOrdinal(int n) {
    const char* suffix = "th";
    // Eleven to thirteen take "th" whatever their last digit: 112 leaves 12 and reads 112th, while
    // 122 leaves 22, ends in 2 and reads 122nd.
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1) suffix = "st";
        if (n % 10 == 2) suffix = "nd";
        if (n % 10 == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

void ShowBox(const std::string& text, bool english, UINT icon = MB_ICONQUESTION) {
    if (DisplayObject) DisplayObject->FlipToGDISurface();
    // The box is modal, so the mouse cursor is shown only while it waits and hidden again once it
    // closes.
    ShowCursor(1);
    MessageBoxA(AppWindow, text.c_str(), BestTableCaption(english).c_str(), icon);
    ShowCursor(0);
}

}  // namespace

int64_t (*BestGamesClock)() = SystemClock;

void UseBestGamesFolder(const std::string& folder, bool keep) {
    BestState.folder = folder;
    // Keeping needs a folder: an empty folder leaves keep false even when keeping is asked for.
    BestState.keep = keep && !folder.empty();
}

const std::string& BestGamesFolderInUse() { return BestState.folder; }

bool KeepingBestGames() { return BestState.keep; }

void ResetBestGames() {
    BestState = State{};
    BestGamesClock = SystemClock;
}

void OfferBestGame(const std::vector<uint8_t>& recording, const RecordingFigures& figures) {
    // A run that does not keep, or a game with no points, never touches the table or the notice.
    if (!BestState.keep || figures.score <= 0) return;
    const KeptGame kept =
        KeepBestGame(BestState.folder, recording, figures.score, BestGamesClock());
    if (kept.error != 0) {
        std::fprintf(stderr, "trazo: the game cannot be kept among the best games in %s: %s\n",
                     BestState.folder.c_str(), std::strerror(kept.error));
        // Before the first failure box, a failure overwrites any pending notice, a rank notice
        // included; after it, the state is left as it is.
        if (!BestState.failureTold) {
            BestState.noticePending = true;
            BestState.failed = true;
            BestState.error = kept.error;
        }
        return;
    }
    // Rank 0 with no error means the game was beaten before writing or fell out when the table was
    // reread: nothing to tell.
    if (kept.rank == 0) return;
    // A kept game replaces any pending notice, a failure notice included, so the box tells the
    // latest result.
    BestState.noticePending = true;
    BestState.failed = false;
    BestState.rank = kept.rank;
    BestState.score = figures.score;
    BestState.level = figures.level;
}

bool BestGamesNoticePending() { return BestState.noticePending; }

void ShowBestGamesNotice(bool english) {
    if (!BestState.noticePending) return;
    BestState.noticePending = false;
    if (BestState.failed) {
        BestState.failureTold = true;
        ShowBox(BestGameFailedText(BestState.error, english), english, MB_ICONEXCLAMATION);
        return;
    }
    ShowBox(BestGameNoticeText(BestState.rank, BestState.score, BestState.level, english), english);
}

void ShowBestGamesBox(bool english) {
    std::vector<BestGame> games;
    int error = 0;
    // Without a folder, or when the listing fails (ReadBestGames then leaves games empty), the box
    // shows the empty-table text.
    if (!BestState.folder.empty()) ReadBestGames(BestState.folder, &games, &error);
    // The folder can hold more valid files than the table keeps; only the first BestGamesKept rows
    // in rank order are listed.
    if (games.size() > static_cast<size_t>(BestGamesKept)) games.resize(BestGamesKept);
    ShowBox(BestTableText(games, english), english);
}

std::string GroupedNumber(int64_t value, bool english) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A mark goes before each digit that has a multiple of three digits after it: 1234567 gets
        // one at i = 1 (six left) and at i = 4 (three left), giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += english ? ',' : '.';
        out += digits[i];
    }
    return out;
}

int ClaimedShare(int32_t claimedPixels) {
    // Worked in 64 bits and truncated: on a 640 by 480 field of 307200 pixels, 153600 claimed
    // gives 153600 * 100 / 307200 = 50.
    const int64_t field = int64_t{ScreenWidth} * ScreenHeight;
    if (field <= 0 || claimedPixels <= 0) return 0;
    return static_cast<int>(int64_t{claimedPixels} * 100 / field);
}

std::string BestGameEndedText(int64_t endedAt, bool english) {
    const std::time_t when = static_cast<std::time_t>(endedAt);
    // localtime gives null for a time it cannot convert, which is shown as "?".
    const std::tm* local = std::localtime(&when);
    if (local == nullptr) return "?";
    char text[32];
    std::strftime(text, sizeof text, english ? "%Y-%m-%d %H:%M" : "%d.%m.%Y %H:%M", local);
    return text;
}

std::string BestTableCaption(bool english) {
    return english ? "Trazo - Best games" : "Trazo - Bestenliste";
}

std::string BestTableText(const std::vector<BestGame>& games, bool english) {
    if (games.empty())
        return english ? "No game has been kept yet.\n\nEvery game that ends with points is kept "
                         "here while it is among the ten best."
                       : "Noch ist kein Spiel gespeichert.\n\nJedes Spiel, das mit Punkten endet, "
                         "bleibt hier, solange es zu den zehn besten geh\xF6rt.";
    std::string text = english
                           ? "The ten best games\n\n#\tScore\tLevel\tFilled\tEnded\n"
                           : "Die zehn besten Spiele\n\nPlatz\tPunkte\tLevel\tGef\xFCllt\tEnde\n";
    // Rows are numbered from 1, one per game, with tabs between the columns of the heading.
    for (size_t i = 0; i < games.size(); ++i) {
        const RecordingFigures& f = games[i].header.figures;
        text += std::to_string(i + 1) + ".\t" + GroupedNumber(f.score, english) + "\t" +
                std::to_string(f.level) + "\t" + std::to_string(ClaimedShare(f.claimedPixels)) +
                " %\t" + BestGameEndedText(games[i].endedAt, english) + "\n";
    }
    return text;
}

std::string BestGameNoticeText(int rank, int32_t score, int32_t level, bool english) {
    const std::string figures = GroupedNumber(score, english) +
                                (english ? " points, level " : " Punkte, Level ") +
                                std::to_string(level);
    // Rank 1 reads as "the best" rather than "the 1st best"; German names other ranks by their
    // place number.
    if (english)
        return (rank == 1 ? std::string("Your game is the best")
                          : "Your game is the " + EnglishOrdinal(rank) + " best") +
               ": " + figures + "\n\nF3 shows the best games.";
    return (rank == 1 ? std::string("Ihr Spiel ist das beste")
                      : "Ihr Spiel ist auf Platz " + std::to_string(rank) + " der Bestenliste") +
           ": " + figures + "\n\nF3 zeigt die besten Spiele.";
}

// The errno kept by OfferBestGame is told through its strerror text inside the parentheses.
std::string BestGameFailedText(int error, bool english) {
    return (english ? "Your game could not be kept among the best games: its folder takes no "
                      "new file ("
                    : "Ihr Spiel konnte nicht in der Bestenliste gespeichert werden: ihr Ordner "
                      "nimmt keine neue Datei auf (") +
           std::string(std::strerror(error)) + ").";
}
