// The table of best games: its names, its order, the ten it keeps, the files it never touches,
// the folder's faults and two programs keeping games at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "best/best_games.h"
#include "best/best_table.h"
#include "platform/headless/headless.h"
#include "screens/screen.h"
#include "screens/title.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// 2026-12-13 22:31:00 UTC.
constexpr int64_t Noon = 1797201060;

// The bytes of a sound recording of a game with this score, level and claimed ground.
std::vector<uint8_t> GameBytes(int32_t score, int32_t level = 2, int32_t claimed = 100000) {
    Recording r;
    r.programVersion = "test";
    r.answers = EncodeRecordedItems({{10, RecordedChange::End, 0}});
    r.figures.polls = 10;
    r.figures.frames = 5;
    r.figures.milliseconds = 200;
    r.figures.level = level;
    r.figures.score = score;
    r.figures.claimedPixels = claimed;
    return EncodeRecording(r);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<int32_t> Scores(const std::string& folder) {
    std::vector<BestGame> games;
    int error = 0;
    EXPECT_TRUE(ReadBestGames(folder, &games, &error)) << error;
    std::vector<int32_t> scores;
    for (const BestGame& game : games) scores.push_back(game.header.figures.score);
    return scores;
}

class BestTableTest : public ::testing::Test {
protected:
    void TearDown() override {
        ResetBestGames();
        Headless::Reset();
    }
    TempFolder folder_{"best"};
    const std::string best_ = "best";
};

TEST(BestGameNames, AreReadBackAsWrittenAndNothingElseIsOne) {
    EXPECT_EQ(BestGameName(Noon, 12340, 1), "game-20261213-223100-12340.trz");
    EXPECT_EQ(BestGameName(Noon, 5, 3), "game-20261213-223100-5-3.trz");
    EXPECT_EQ(BestGameName(-1, 5, 1), "");
    for (const int64_t when : {int64_t{0}, Noon, int64_t{951782400} /* 2000-02-29 */}) {
        int64_t at = 0;
        int32_t score = 0;
        int number = 0;
        ASSERT_TRUE(ParseBestGameName(BestGameName(when, 77, 2), &at, &score, &number));
        EXPECT_EQ(at, when);
        EXPECT_EQ(score, 77);
        EXPECT_EQ(number, 2);
    }
    for (const char* name :
         {"game.trz", "game-20261213-223100-12340.TRZ", "game-20261213-223100-012340.trz",
          "game-20261313-223100-1.trz", "game-20250229-223100-1.trz", "game-20261213-246000-1.trz",
          "game-20261213-223100-1-1.trz", "game-20261213-223100-1-101.trz",
          "game-20261213-223100-99999999999.trz", "game-20261213-223100-.trz",
          "xgame-20261213-223100-1.trz", "game-20261213-223100-1.trz~", "notes.txt"}) {
        int64_t at = 0;
        int32_t score = 0;
        int number = 0;
        EXPECT_FALSE(ParseBestGameName(name, &at, &score, &number)) << name;
    }
}

// Ten kept, best first; on equal scores the earlier game first; an eleventh that ranks among them
// pushes the last out, one that does not is not written at all.
TEST_F(BestTableTest, TheTenBestAreKeptInOrderAndTheEarlierOfEqualScoresFirst) {
    const int32_t scores[] = {500, 900, 100, 700, 300, 900, 200, 800, 600, 400};
    for (int i = 0; i < 10; ++i) {
        const KeptGame kept = KeepBestGame(best_, GameBytes(scores[i]), scores[i], Noon + i);
        EXPECT_EQ(kept.error, 0);
        EXPECT_GT(kept.rank, 0);
    }
    EXPECT_EQ(Scores(best_),
              (std::vector<int32_t>{900, 900, 800, 700, 600, 500, 400, 300, 200, 100}));
    std::vector<BestGame> games;
    int error = 0;
    ReadBestGames(best_, &games, &error);
    EXPECT_EQ(games[0].endedAt, Noon + 1);  // the earlier 900 first
    EXPECT_EQ(games[1].endedAt, Noon + 5);

    // Equal to the tenth: later, so not among the ten, and nothing written.
    KeptGame kept = KeepBestGame(best_, GameBytes(100), 100, Noon + 20);
    EXPECT_EQ(kept.error, 0);
    EXPECT_EQ(kept.rank, 0);
    EXPECT_EQ(Entries(best_).size(), 10u);
    // The eleventh that ranks third: the hundred goes.
    kept = KeepBestGame(best_, GameBytes(850), 850, Noon + 21);
    EXPECT_EQ(kept.rank, 3);
    EXPECT_EQ(kept.path, "best/" + BestGameName(Noon + 21, 850, 1));
    EXPECT_EQ(Scores(best_),
              (std::vector<int32_t>{900, 900, 850, 800, 700, 600, 500, 400, 300, 200}));
    EXPECT_EQ(Entries(best_).size(), 10u);
    // Two games of one score in one second: names of their own, the first one first.
    ASSERT_EQ(KeepBestGame(best_, GameBytes(950), 950, Noon + 30).rank, 1);
    kept = KeepBestGame(best_, GameBytes(950), 950, Noon + 30);
    EXPECT_EQ(kept.rank, 2);
    EXPECT_EQ(kept.path, "best/" + BestGameName(Noon + 30, 950, 2));
}

// What the program did not write stays, whatever it is and whatever its name; odd things of the
// table's names are passed over without being followed, opened as FIFOs or read whole.
TEST_F(BestTableTest, HostileAndForeignFilesAreNeitherFollowedNorRemoved) {
    fs::create_directory(best_);
    const std::string outside = "outside.trz";
    WriteBytes(outside, GameBytes(99999));
    const std::vector<uint8_t> whole = GameBytes(99994);
    const struct {
        std::string name;
        char kind;  // f file of these bytes, l link to outside, p FIFO, d folder, b 64 MB file
        std::vector<uint8_t> bytes;
    } odd[] = {
        {"notes.txt", 'f', {'h', 'i'}},
        {"game.trz", 'f', GameBytes(99999)},  // a recording, not of the table's names
        {BestGameName(Noon, 99999, 1), 'l', {}},
        {BestGameName(Noon, 99998, 1), 'p', {}},
        {BestGameName(Noon, 99997, 1), 'd', {}},
        {BestGameName(Noon, 99996, 1), 'b', {}},
        {BestGameName(Noon, 99995, 1), 'f', {'T', 'R', 'A', 'Z', 'O'}},  // broken
        {BestGameName(Noon, 99994, 1), 'f', std::vector<uint8_t>(whole.begin(), whole.end() - 3)},
    };
    for (const auto& o : odd) {
        const std::string path = best_ + "/" + o.name;
        if (o.kind == 'f') WriteBytes(path, o.bytes);
        if (o.kind == 'l') fs::create_symlink("../" + outside, path);
        if (o.kind == 'p') {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        }
        if (o.kind == 'd') fs::create_directory(path);
        if (o.kind == 'b') {
            // A recording's first bytes, then 64 MB: read at its two ends only.
            WriteBytes(path, GameBytes(99996));
            fs::resize_file(path, 64u << 20);
        }
    }
    const std::vector<std::string> before = Entries(best_);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Scores(best_), std::vector<int32_t>{});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    for (int i = 0; i < 12; ++i) KeepBestGame(best_, GameBytes(10 + i), 10 + i, Noon + i);
    EXPECT_EQ(Scores(best_), (std::vector<int32_t>{21, 20, 19, 18, 17, 16, 15, 14, 13, 12}));
    for (const std::string& name : before)
        EXPECT_TRUE(fs::exists(fs::symlink_status(best_ + "/" + name))) << name;
    EXPECT_EQ(Entries(best_).size(), before.size() + 10);
    EXPECT_TRUE(fs::exists(outside));
}

// Thousands of files: the table is still there within a second.
TEST_F(BestTableTest, AFolderOfThousandsOfFilesIsReadWithinASecond) {
    fs::create_directory(best_);
    const std::vector<uint8_t> broken = GameBytes(5);
    for (int i = 0; i < 5000; ++i) {
        // Of the table's names but not whole (the trailer cut off), and foreign ones.
        WriteBytes(best_ + "/" + BestGameName(Noon + i, 5, 1),
                   std::vector<uint8_t>(broken.begin(), broken.begin() + 40));
        WriteBytes(best_ + "/other-" + std::to_string(i), {1, 2, 3});
    }
    WriteBytes(best_ + "/" + BestGameName(Noon, 7, 1), GameBytes(7));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Scores(best_), std::vector<int32_t>{7});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A folder that cannot take the game: an error, and nothing half-written stays.
TEST_F(BestTableTest, AFolderThatCannotTakeTheGameSaysSoAndKeepsNothing) {
    std::ofstream("a-file") << "x";
    fs::create_directory(best_);
    const struct {
        std::string folder;
        int error;
    } cases[] = {
        {"a-file", ENOTDIR},             // the folder is a file
        {"a-file/best", ENOTDIR},        // its parent is a file
        {"/proc/trazo-best", ENOENT},    // a parent that takes no folder
        {"", ENOENT},                    // no folder at all
    };
    for (const auto& c : cases) {
        const KeptGame kept = KeepBestGame(c.folder, GameBytes(10), 10, Noon);
        EXPECT_EQ(kept.error, c.error) << c.folder;
        EXPECT_EQ(kept.rank, 0);
        EXPECT_EQ(kept.path, "");
    }
    {
        // A full disk, as a file size limit shows it.
        FileSizeLimit limit(20);
        EXPECT_EQ(KeepBestGame(best_, GameBytes(10), 10, Noon).error, EFBIG);
    }
    EXPECT_EQ(Entries(best_), std::vector<std::string>{});
    // A missing folder and its parents are made.
    EXPECT_EQ(KeepBestGame("data/trazo/best", GameBytes(10), 10, Noon).rank, 1);
}

// Programs keeping games at the same moment, of one score and second: each game under a name of
// its own, none replaced, and the table right afterwards.
TEST_F(BestTableTest, TwoProgramsAtOnceEachKeepTheirGame) {
    for (int i = 0; i < 8; ++i) KeepBestGame(best_, GameBytes(1000 + i), 1000 + i, Noon - 100 + i);
    constexpr int Writers = 4;
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const KeptGame kept = KeepBestGame(best_, GameBytes(5000), 5000, Noon);
            ::_exit(kept.error == 0 && kept.rank >= 1 && kept.rank <= Writers ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Scores(best_), (std::vector<int32_t>{5000, 5000, 5000, 5000, 1007, 1006, 1005,
                                                   1004, 1003, 1002}));
    std::set<std::string> names;
    for (const std::string& name : Entries(best_)) names.insert(name);
    for (int number = 1; number <= Writers; ++number)
        EXPECT_EQ(names.count(BestGameName(Noon, 5000, number)), 1u) << number;
    EXPECT_EQ(names.size(), 10u);
}

// A game offered is kept only with points and only when this run keeps games; the title tells of
// it once, and a failure is told once a run.
TEST_F(BestTableTest, TheTitleTellsOnceOfAKeptGameAndOnceOfAFailure) {
    BestGamesClock = [] { return Noon; };
    RecordingFigures figures;
    figures.score = 12340;
    figures.level = 4;
    UseBestGamesFolder(best_, false);
    OfferBestGame(GameBytes(12340, 4), figures);
    EXPECT_FALSE(BestGamesNoticePending());
    EXPECT_FALSE(fs::exists(best_));
    UseBestGamesFolder(best_, true);
    figures.score = 0;
    OfferBestGame(GameBytes(0, 4), figures);
    EXPECT_FALSE(BestGamesNoticePending());
    figures.score = 12340;
    KeepBestGame(best_, GameBytes(20000), 20000, Noon - 10);
    KeepBestGame(best_, GameBytes(15000), 15000, Noon - 10);
    OfferBestGame(GameBytes(12340, 4), figures);
    ASSERT_TRUE(BestGamesNoticePending());
    ShowBestGamesNotice(true);
    ShowBestGamesNotice(true);
    ASSERT_EQ(Headless::Boxes().size(), 1u);
    EXPECT_EQ(Headless::Boxes()[0].caption, "Trazo - Best games");
    EXPECT_EQ(Headless::Boxes()[0].text.substr(0, 50),
              "Your game is the 3rd best: 12,340 points, level 4\n");
    // A folder that is a file: told once, however many games fail.
    std::ofstream("a-file") << "x";
    UseBestGamesFolder("a-file", true);
    for (int game = 0; game < 2; ++game) {
        OfferBestGame(GameBytes(12340, 4), figures);
        ShowBestGamesNotice(false);
    }
    ASSERT_EQ(Headless::Boxes().size(), 2u);
    EXPECT_EQ(Headless::Boxes()[1].text.find("Ihr Spiel konnte nicht"), 0u);
}

// The title that comes back after a kept game shows the notice on its first turn, once, in the
// language of the other texts.
TEST_F(BestTableTest, TheTitleShowsTheNoticeOnItsFirstTurnOnce) {
    BestGamesClock = [] { return Noon; };
    UseBestGamesFolder(best_, true);
    RecordingFigures figures;
    figures.score = 980;
    figures.level = 2;
    OfferBestGame(GameBytes(980, 2), figures);
    const uint8_t english = IsEnglish;
    IsEnglish = 0;
    TitleProc();
    TitleProc();
    IsEnglish = english;
    ASSERT_EQ(Headless::Boxes().size(), 1u);
    EXPECT_EQ(Headless::Boxes()[0].caption, "Trazo - Bestenliste");
    EXPECT_EQ(Headless::Boxes()[0].text.find("Ihr Spiel ist das beste: 980 Punkte, Level 2"), 0u);
}

TEST(BestTableTexts, ShowEveryGameInEitherLanguage) {
    EXPECT_EQ(BestGameNoticeText(1, 980, 1, true), "Your game is the best: 980 points, level 1\n\n"
                                                    "F3 shows the best games.");
    const struct {
        int rank;
        const char* english;
    } ordinals[] = {{2, "2nd"}, {3, "3rd"}, {4, "4th"}, {10, "10th"}};
    for (const auto& o : ordinals)
        EXPECT_EQ(BestGameNoticeText(o.rank, 5, 1, true).find(std::string("the ") + o.english), 13u);
    EXPECT_EQ(BestGameNoticeText(3, 12340, 4, false).substr(0, 56),
              "Ihr Spiel ist auf Platz 3 der Bestenliste: 12.340 Punkte");
    EXPECT_EQ(GroupedNumber(1234567, true), "1,234,567");
    EXPECT_EQ(GroupedNumber(999, false), "999");
    EXPECT_NE(BestTableText({}, true).find("No game"), std::string::npos);
    EXPECT_NE(BestTableText({}, false).find("Noch ist kein Spiel"), std::string::npos);
    BestGame game;
    game.endedAt = Noon;
    game.header.figures.score = 12340;
    game.header.figures.level = 4;
    game.header.figures.claimedPixels = 640 * 480 * 62 / 100 + 1;
    const std::string english = BestTableText({game, game}, true);
    EXPECT_NE(english.find("1.\t12,340\t4\t62 %\t2026-12-1"), std::string::npos) << english;
    EXPECT_NE(english.find("2.\t12,340"), std::string::npos);
    EXPECT_NE(BestTableText({game}, false).find("1.\t12.340\t4\t62 %\t1"), std::string::npos);
}

}  // namespace
