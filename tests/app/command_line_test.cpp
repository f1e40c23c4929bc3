// The program's options: what each line of arguments asks for, and the message for each mistake.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "archive/data_files.h"
#include "support/temp_folder.h"

namespace {

// The options in a line: the switches set, then each value given.
std::string Described(const CommandLine& o) {
    std::string text;
    for (const auto& [on, name] : {std::pair{o.help, "help"}, std::pair{o.version, "version"},
                                   std::pair{o.window, "window"}, std::pair{o.best, "best"},
                                   std::pair{o.noBest, "no-best"}})
        if (on) text += std::string(name) + " ";
    for (const auto& [value, name] :
         {std::pair{&o.data, "data"}, std::pair{&o.record, "record"},
          std::pair{&o.replay, "replay"}, std::pair{&o.verify, "verify"}})
        if (!value->empty()) text += std::string(name) + "=" + *value + " ";
    return text;
}

}  // namespace

TEST(CommandLineTest, ReadsWhatTheArgumentsAskFor) {
    const struct {
        std::vector<const char*> arguments;
        const char* fault;  // "" when the line is sound
        const char* options;
    } cases[] = {
        {{}, "", ""},
        {{"--help"}, "", "help "},
        {{"--version", "--window"}, "", "version window "},
        {{"--data", "d", "--record=r.trz"}, "", "data=d record=r.trz "},
        {{"--replay", "--window"}, "", "replay=--window "},
        {{"--verify=v.trz", "--"}, "", "verify=v.trz "},
        {{"--bogus"}, "unrecognized option '--bogus'", ""},
        {{"-h"}, "unexpected argument '-h'", ""},
        {{"game.trz"}, "unexpected argument 'game.trz'", ""},
        {{"--", "x"}, "unexpected argument 'x'", ""},
        {{"--data"}, "option '--data' requires an argument", ""},
        {{"--record="}, "option '--record' requires an argument", ""},
        {{"--window=yes"}, "option '--window' doesn't allow an argument", ""},
        {{"--best", "--no-best"}, "", "best no-best "},
        {{"--best", "--replay", "b"},
         "--record, --replay, --verify and --best exclude each other",
         ""},
        {{"--record", "a", "--verify", "b"},
         "--record, --replay, --verify and --best exclude each other",
         ""},
        // --help and --version answer before anything is played, whatever else the line asks.
        {{"--version", "--record", "a", "--replay", "b"}, "", "version record=a replay=b "},
        {{"--replay", "a", "--verify", "b", "--help"}, "", "help replay=a verify=b "},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"trazo"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        CommandLine options;
        std::string fault;
        const bool sound =
            ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &options, &fault);
        const std::string line = argv.size() > 1 ? argv[1] : "(none)";
        EXPECT_EQ(sound, c.fault[0] == '\0') << line;
        EXPECT_EQ(fault, c.fault) << line;
        if (sound) {
            EXPECT_EQ(Described(options), c.options) << line;
        }
    }
}

// --data and the checker take a folder exactly when the game itself would play from it: any of
// the names the game reads, and no name it never reads.
TEST(CommandLineTest, ADataFolderHoldsAnArchiveOrALooseDataFile) {
    TempFolder folder("data-option");
    const struct {
        const char* folder;
        const char* file;  // null: the folder is left empty
        bool holds;
    } cases[] = {
        {"empty", nullptr, false},           {"archive", "DATA.ONE", true},
        {"loose", "feld1.jpg", true},        {"last-level", "FELD14.JPG", true},
        {"menu", "MENU1.JPG", true},         {"wave", "LOS.WAV", true},
        {"music", "SOUND/SPIEL.MOD", true},  {"never-read", "TITEL.PIX", false},
        {"foreign", "README.TXT", false},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(c.folder);
        if (c.file != nullptr) {
            const std::filesystem::path path = std::filesystem::path(c.folder) / c.file;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "x";
        }
        EXPECT_EQ(HoldsGameData(c.folder), c.holds) << c.folder;
        EXPECT_EQ(DataFolderFault(c.folder).empty(), c.holds) << c.folder;
    }
    std::ofstream("plain-file") << "x";
    EXPECT_FALSE(HoldsGameData("missing"));
    EXPECT_FALSE(HoldsGameData("plain-file"));
}

// The folder is the system's path as it stands: a "\\" in it is a character of a folder's name,
// and only the game's names below it are matched the game's way.
TEST(CommandLineTest, ADataFolderIsTakenAsTheSystemNamesIt) {
    TempFolder folder("data-option-path");
    std::filesystem::create_directories("back\\slash");
    std::filesystem::create_directories("empty");
    std::ofstream("back\\slash/data.one") << "x";
    std::ofstream("plain-file") << "x";
    const struct {
        const char* folder;
        const char* fault;
    } cases[] = {
        {"back\\slash", ""},
        {"./back\\slash/", ""},
        {"empty", "holds none of the game's archives or data files"},
        {"missing", "does not exist"},
        {"plain-file", "is not a folder"},
    };
    for (const auto& c : cases) EXPECT_EQ(DataFolderFault(c.folder), c.fault) << c.folder;
    // A folder we may not read is said to be unreadable, not empty (root reads every folder).
    if (::geteuid() != 0) {
        std::filesystem::create_directories("locked");
        std::ofstream("locked/DATA.ONE") << "x";
        std::filesystem::permissions("locked", std::filesystem::perms::none);
        EXPECT_EQ(DataFolderFault("locked"), "cannot be read (Permission denied)");
        std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
    }
}
