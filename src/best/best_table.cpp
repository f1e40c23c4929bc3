/*
 * Names, parses, ranks and keeps the files of the best-games table in one folder. Each game is one
 * recording file whose name carries its end time as a UTC date and time, its score and, from the
 * second on, a number, such as "game-19700102-010101-500-2.trz"; ParseBestGameName accepts only
 * names of the exact form BestGameName writes, so other files in the folder are ignored.
 * ReadBestGames lists the folder, decodes each matching file's recording header from its head and
 * tail, and sorts the games with RanksBefore. KeepBestGame writes a new game only when fewer than
 * BestGamesKept rank ahead of it, then rereads the table and removes every file ranked beyond that
 * count.
 */
#include "best/best_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/files.h"

namespace {

#ifdef _WIN32
constexpr char Separator = '\\';
#else
constexpr char Separator = '/';
#endif

constexpr char NamePrefix[] = "game-";
constexpr char NameExtension[] = ".trz";
// Two programs ending games of one score in one second is rare; a hundred of them is no game.
constexpr int MaxNameNumber = 100;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t year, int month, int day) {
    // Counting years from March puts the leap day last. For 1970-01-01: year 1969, era 4,
    // yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    // Floored division, so years before 0 fall into the era below; an era is 400 years of 146097
    // days.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int* year, int* month, int* day) {
    // 719468 moves day 0 from 1970-01-01 back to 0000-03-01, the start of era 0.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days of the era before dividing by 365, so the last day of a leap year
    // still counts in that year.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    *day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    *month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

// Digits at text[at], exactly count of them (count 0: one to ten), as a number.
bool Digits(const std::string& text, size_t* at, size_t count, int64_t* value) {
    size_t end = *at;
    // Stops at the first non-digit or after count digits (ten when count is 0); ten digits reach
    // at most 9999999999, which fits in int64_t.
    while (end < text.size() && end - *at < (count == 0 ? 10 : count) && text[end] >= '0' &&
           text[end] <= '9')
        ++end;
    // Fewer digits than a fixed count fail, so "2026121-" is no date.
    if (end == *at || (count != 0 && end - *at != count)) return false;
    // The shortest form only, as BestGameName writes it.
    if (count == 0 && text[*at] == '0' && end - *at > 1) return false;
    *value = 0;
    for (size_t i = *at; i < end; ++i) *value = *value * 10 + (text[i] - '0');
    *at = end;
    return true;
}

bool Expect(const std::string& text, size_t* at, const char* what) {
    const std::string expected = what;
    // Text too short to hold the expected part compares unequal, so the parse fails with the
    // cursor left where it was.
    if (text.compare(*at, expected.size(), expected) != 0) return false;
    *at += expected.size();
    return true;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    // An empty folder means the current folder, so the bare name is the path.
    if (folder.empty()) return name;
    const char last = folder.back();
    // A folder that already ends in either separator gets none added; '/' is accepted on Windows
    // too.
    return last == '/' || last == Separator ? folder + name : folder + Separator + name;
}

}  // namespace

std::string BestGameName(int64_t endedAt, int32_t score, int number) {
    // Times before 1970, negative scores or numbers below 1 give an empty name, which KeepBestGame
    // turns into EINVAL.
    if (endedAt < 0 || score < 0 || number < 1) return {};
    int year = 0, month = 0, day = 0;
    CivilFromDays(endedAt / 86400, &year, &month, &day);
    // A year past 9999 would not fit the eight date digits that ParseBestGameName requires.
    if (year > 9999) return {};
    // Seconds into the UTC day: endedAt 90061 is day 1 (1970-01-02) plus 3661 seconds, that is
    // 01:01:01.
    const int64_t second = endedAt % 86400;
    char text[64];
    // One snprintf for the whole name: g++ 12 sees overlaps that are not there in appends.
    char numberText[16] = "";
    // Number 1 gets no suffix; ParseBestGameName reads a missing suffix as 1 and rejects "-1", so
    // each game has one spelling.
    if (number > 1) std::snprintf(numberText, sizeof numberText, "-%d", number);
    std::snprintf(text, sizeof text, "%s%04d%02d%02d-%02d%02d%02d-%d%s%s", NamePrefix, year, month,
                  day, static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                  static_cast<int>(second % 60), static_cast<int>(score), numberText,
                  NameExtension);
    return text;
}

bool ParseBestGameName(const std::string& name, int64_t* endedAt, int32_t* score, int* number) {
    size_t at = 0;
    int64_t date = 0, time = 0, points = 0, count = 1;
    if (!Expect(name, &at, NamePrefix) || !Digits(name, &at, 8, &date) ||
        !Expect(name, &at, "-") || !Digits(name, &at, 6, &time) || !Expect(name, &at, "-") ||
        !Digits(name, &at, 0, &points))
        return false;
    // An optional suffix of 2 to MaxNameNumber; leading zeros are already refused by Digits.
    if (at < name.size() && name[at] == '-') {
        ++at;
        if (!Digits(name, &at, 0, &count) || count < 2 || count > MaxNameNumber) return false;
    }
    if (!Expect(name, &at, NameExtension) || at != name.size()) return false;
    // Ten digits can exceed int32_t; such a score is no valid name.
    if (points > INT32_MAX) return false;
    const int year = static_cast<int>(date / 10000), month = static_cast<int>(date / 100 % 100),
              day = static_cast<int>(date % 100);
    const int hour = static_cast<int>(time / 10000), minute = static_cast<int>(time / 100 % 100),
              second = static_cast<int>(time % 100);
    // The year bound also rejects every date before the day 0 of endedAt.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 ||
        second > 59)
        return false;
    // A day the month has: the date read back is the date written.
    const int64_t days = DaysFromCivil(year, month, day);
    int y = 0, m = 0, d = 0;
    CivilFromDays(days, &y, &m, &d);
    // An impossible day such as 20260230 comes back as 2026-03-02 and is refused.
    if (y != year || m != month || d != day) return false;
    *endedAt = days * 86400 + hour * 3600 + minute * 60 + second;
    *score = static_cast<int32_t>(points);
    *number = static_cast<int>(count);
    return true;
}

// Higher header score first; among equal scores the earlier end, then the lower number, then the
// name, so the order is total and the same in every program.
bool RanksBefore(const BestGame& a, const BestGame& b) {
    if (a.header.figures.score != b.header.figures.score)
        return a.header.figures.score > b.header.figures.score;
    if (a.endedAt != b.endedAt) return a.endedAt < b.endedAt;
    if (a.number != b.number) return a.number < b.number;
    return a.name < b.name;
}

bool ReadBestGames(const std::string& folder, std::vector<BestGame>* games, int* error) {
    games->clear();
    *error = 0;
    std::vector<std::string> names;
    if (!ListFolderNames(folder, MaxBestFolderEntries, &names)) {
        *error = errno != 0 ? errno : EIO;
        return false;
    }
    // Sorted names make the cap on files read pick the same files every time; the zero-padded
    // dates make that the earliest games.
    std::sort(names.begin(), names.end());
    std::vector<uint8_t> head, tail;
    size_t read = 0;
    for (const std::string& name : names) {
        BestGame game;
        if (!ParseBestGameName(name, &game.endedAt, &game.namedScore, &game.number)) continue;
        // Counts only names that parse, so at most MaxBestFilesRead game files are opened.
        if (read++ == MaxBestFilesRead) break;
        game.name = name;
        game.path = InFolder(folder, name);
        uint64_t size = 0;
        // Only the head and tail are read, not the whole recording; a file that cannot be read or
        // decoded is left out of the table.
        if (ReadFileEnds(game.path, MaxRecordingHeaderSize, RecordingTrailerSize, &head, &tail,
                         &size) != 0)
            continue;
        if (!DecodeRecordingEnds(head.data(), head.size(), tail.data(), tail.size(), size,
                                 &game.header, nullptr))
            continue;
        games->push_back(std::move(game));
    }
    // Ranked by the header's score, which may differ from the score in the file's name.
    std::sort(games->begin(), games->end(), RanksBefore);
    return true;
}

KeptGame KeepBestGame(const std::string& folder, const std::vector<uint8_t>& recording,
                      int32_t score, int64_t endedAt) {
    KeptGame kept;
    if (folder.empty()) {
        kept.error = ENOENT;
        return kept;
    }
    kept.error = MakeFolders(folder);
    if (kept.error != 0) return kept;
    std::vector<BestGame> games;
    if (!ReadBestGames(folder, &games, &kept.error)) return kept;
    // A game that the ten already beat is not written at all.
    BestGame mine;
    mine.endedAt = endedAt;
    mine.namedScore = score;
    mine.header.figures.score = score;
    mine.name = BestGameName(endedAt, score, 1);
    if (mine.name.empty()) {
        kept.error = EINVAL;
        return kept;
    }
    const auto better = std::count_if(games.begin(), games.end(),
                                      [&](const BestGame& g) { return RanksBefore(g, mine); });
    // Ten or more ahead: rank 0 with no error, and nothing is written.
    if (better >= BestGamesKept) return kept;

    // Attempt i names the file numbered i + 1; from i = 100 on the name is empty, after numbers 1
    // to 100 were offered.
    auto name = [&](int i) {
        return i >= MaxNameNumber ? std::string()
                                  : InFolder(folder, BestGameName(endedAt, score, i + 1));
    };
    auto write = [&recording](FILE* file) {
        return std::fwrite(recording.data(), 1, recording.size(), file) == recording.size();
    };
    kept.error = WriteNewFile(name, write, &kept.path);
    if (kept.error != 0) return kept;

    // The table as it stands now, another program's games too: what falls beyond the ten goes.
    int readError = 0;
    // The reread error is not reported: a failed reread leaves games empty, so nothing is removed,
    // the rank stays 0 and the path is cleared below.
    ReadBestGames(folder, &games, &readError);
    for (size_t i = 0; i < games.size(); ++i) {
        // The rank is the new file's place in the reread table, other programs' games included.
        if (games[i].path == kept.path && i < static_cast<size_t>(BestGamesKept))
            kept.rank = static_cast<int>(i + 1);
        // Every file past the kept count is removed, the one just written too when it fell that
        // far.
        if (i >= static_cast<size_t>(BestGamesKept)) RemoveRegularFile(games[i].path);
    }
    // A game that did not end up among the kept ones reports no path.
    if (kept.rank == 0) kept.path.clear();
    return kept;
}
