// Game file names on a case-sensitive file system.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

class GameFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("Sound/deep");
        std::filesystem::create_directories("pics");
        std::ofstream("Sound/titel.mod") << "module";
        std::ofstream("Sound/deep/Feld1.JPG") << "jpeg";
        std::ofstream("SPIEL.PIX") << "pix";
    }
    TempFolder folder_{"files"};
    const std::filesystem::path& Folder() const { return folder_.Path(); }
};

TEST_F(GameFilesTest, NamesMatchComponentByComponentWithoutRegardToCase) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"SOUND\\TITEL.MOD", "Sound/titel.mod"},
        {"sound/Titel.Mod", "Sound/titel.mod"},
        {"SOUND\\DEEP\\FELD1.JPG", "Sound/deep/Feld1.JPG"},
        {".\\sound\\deep\\feld1.jpg", "./Sound/deep/Feld1.JPG"},
        {"spiel.pix", "SPIEL.PIX"},
        {"SOUND\\MISSING.MOD", "Sound/MISSING.MOD"},
        {"NOWHERE\\TITEL.MOD", "NOWHERE/TITEL.MOD"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveGamePath(c.name), c.path) << c.name;
    const std::string absolute = (Folder() / "SOUND" / "TITEL.MOD").string();
    EXPECT_EQ(ResolveGamePath(absolute.c_str()), (Folder() / "Sound" / "titel.mod").string());
}

TEST_F(GameFilesTest, OpensFilesButNotDirectories) {
    FILE* file = OpenGameFile("SOUND\\TITEL.MOD", "rb");
    ASSERT_NE(file, nullptr);
    char text[7] = {};
    EXPECT_EQ(std::fread(text, 1, 6, file), 6u);
    EXPECT_STREQ(text, "module");
    std::fclose(file);
    EXPECT_EQ(OpenGameFile("SOUND", "rb"), nullptr);
    EXPECT_EQ(OpenGameFile("MISSING.MOD", "rb"), nullptr);
    EXPECT_EQ(OpenGameFile("", "rb"), nullptr);
}

// Only regular files are data: a FIFO of a sought name (which would wait for a writer for ever), a
// device or a directory is passed over at once, reached directly or through a link.
TEST_F(GameFilesTest, OnlyRegularFilesAreOpened) {
    ASSERT_EQ(::mkfifo("only.one", 0600), 0);
    std::filesystem::create_symlink("/dev/null", "NULL.PIX");
    std::filesystem::create_symlink("only.one", "LINK.ONE");
    std::filesystem::create_symlink("SPIEL.PIX", "LINKED.PIX");
    for (const char* name : {"ONLY.ONE", "only.one", "NULL.PIX", "LINK.ONE", "PICS"})
        EXPECT_EQ(OpenGameFile(name, "rb"), nullptr) << name;
    FILE* linked = OpenGameFile("linked.pix", "rb");
    EXPECT_NE(linked, nullptr);
    if (linked) std::fclose(linked);
}

// The folder in front of a game's name is a path of the system's: a "\" in it is part of a
// folder's name, while the game's own names still have "\" between their folders.
TEST_F(GameFilesTest, OnlyTheGamesNamesHaveBackslashesTranslated) {
    const std::filesystem::path odd = Folder() / "odd\\folder";
    std::filesystem::create_directories(odd / "Sound");
    std::ofstream(odd / "Sound" / "Spiel.mod") << "odd module";
    EXPECT_EQ(ResolveGamePath("SOUND\\SPIEL.MOD", odd.string()),
              (odd / "Sound/Spiel.mod").string());
    FILE* file = OpenGameFile("sound\\spiel.mod", "rb", odd.string());
    ASSERT_NE(file, nullptr);
    char text[11] = {};
    EXPECT_EQ(std::fread(text, 1, 10, file), 10u);
    EXPECT_STREQ(text, "odd module");
    std::fclose(file);
    WIN32_FIND_DATAA data{};
    HANDLE listing = FindFirstFileA("sound\\*.*", &data, odd.string());
    ASSERT_NE(listing, INVALID_HANDLE_VALUE);
    FindClose(listing);
}

// Each system's rules, whichever the tests run on: where a path's file name begins, and which
// names cannot be a new file's.
TEST(PathRulesTest, TheFileNameBeginsAfterTheSystemsLastFolderSeparator) {
    const struct {
        const char* path;
        size_t posix;
        size_t windows;
    } cases[] = {
        {"game.trz", 0, 0},
        {"runs/a.b/game", 9, 9},
        {"/tmp/x.y.trz", 5, 5},
        {"Z:\\tmp\\rec\\my.dir\\run", 0, 18},
        {"C:\\Users\\first.last\\Documents\\game", 0, 30},
        {"C:game.trz", 0, 2},
        {"D:/mixed/sep.d\\x", 9, 15},
        {"\\\\server\\share\\g.trz", 0, 15},
        {"folder/", 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNameStart(c.path, PathRules::Posix), c.posix) << c.path;
        EXPECT_EQ(FileNameStart(c.path, PathRules::Windows), c.windows) << c.path;
    }
    EXPECT_EQ(FileNameStart("a/b.c"), 2u);  // the running system's rules by default
}

TEST(PathRulesTest, WindowsRefusesDeviceNamesAndNamesEndingInDotsOrSpaces) {
    const char* const devices[] = {"CON", "nul", "Aux", "prn", "COM1", "com9", "LPT1", "lpt5",
                                   "con.trz", "NUL.trz", "aux.tar.gz", "Z:\\tmp\\CON",
                                   "sub\\nul.trz", "sub/LPT3.txt", "C:con", "CON:", "con .trz",
                                   "CONOUT$", "conin$.x"};
    for (const char* path : devices) {
        EXPECT_NE(NewFileNameFault(path, PathRules::Windows).find("device"), std::string::npos)
            << path;
        EXPECT_EQ(NewFileNameFault(path, PathRules::Posix), "") << path;
    }
    const char* const dropped[] = {"game.trz.", "game.trz ", "sub\\game.", "game. ", "..."};
    for (const char* path : dropped) {
        EXPECT_NE(NewFileNameFault(path, PathRules::Windows).find("dot or a space"),
                  std::string::npos)
            << path;
        EXPECT_EQ(NewFileNameFault(path, PathRules::Posix), "") << path;
    }
    const char* const files[] = {"game.trz", "console.trz", "COM10", "COM0", "LPT", "nulls",
                                 "my.con", "con\\game.trz", "C:\\", "C:", ".", "..",
                                 ".trz", "Z:\\tmp\\rec\\my.dir\\run"};
    for (const char* path : files) EXPECT_EQ(NewFileNameFault(path, PathRules::Windows), "") << path;
}

TEST_F(GameFilesTest, ListingGivesDotEntriesFirstThenSortedNamesWithDirectoryFlags) {
    WIN32_FIND_DATAA data{};
    HANDLE listing = FindFirstFileA(".\\*.*", &data);
    ASSERT_NE(listing, INVALID_HANDLE_VALUE);
    std::vector<std::pair<std::string, bool>> entries;
    do {
        entries.emplace_back(data.cFileName,
                             (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileA(listing, &data));
    FindClose(listing);
    const std::vector<std::pair<std::string, bool>> expected = {
        {".", true}, {"..", true}, {"SPIEL.PIX", false}, {"Sound", true}, {"pics", true}};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(FindFirstFileA("missing\\*.*", &data), INVALID_HANDLE_VALUE);
    // A listing of a mixed-case directory name finds it.
    listing = FindFirstFileA(".\\sound\\*.*", &data);
    ASSERT_NE(listing, INVALID_HANDLE_VALUE);
    FindClose(listing);
}

// New files: whole or absent, never in place of anything, with the user's umask.
class NewFileTest : public ::testing::Test {
protected:
    static std::function<std::string(int)> Numbered(const std::string& first, int count) {
        return [first, count](int i) {
            if (i >= count) return std::string();
            if (i == 0) return first;
            // Through a buffer: g++ 12 warns of overlaps that are not there in string sums.
            char number[16];
            std::snprintf(number, sizeof number, "-%d", i + 1);
            return std::string(first).append(number);
        };
    }
    static std::function<bool(FILE*)> Text(const std::string& text) {
        return [text](FILE* file) {
            return std::fwrite(text.data(), 1, text.size(), file) == text.size();
        };
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every entry of the folder: no temporary may stay behind.
    static std::vector<std::string> Entries() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempFolder folder_{"newfile"};
};

TEST_F(NewFileTest, TakesTheFirstFreeNameAndReplacesNothing) {
    std::ofstream("victim") << "precious";
    std::filesystem::create_symlink("victim", "a");
    std::filesystem::create_symlink("nowhere", "a-2");
    ASSERT_EQ(::mkfifo("a-3", 0600), 0);
    std::ofstream("a-4") << "earlier";
    std::string written;
    EXPECT_EQ(WriteNewFile(Numbered("a", 9), Text("new"), &written), 0);
    EXPECT_EQ(written, "a-5");
    EXPECT_EQ(Read("a-5"), "new");
    EXPECT_EQ(Read("victim"), "precious");
    EXPECT_EQ(Read("a-4"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("nowhere")));
    // Every name taken: nothing written, nothing left.
    EXPECT_EQ(WriteNewFile(Numbered("a", 5), Text("more"), &written), EEXIST);
    EXPECT_EQ(written, "");
    const std::vector<std::string> expected = {"a", "a-2", "a-3", "a-4", "a-5", "victim"};
    EXPECT_EQ(Entries(), expected);
}

TEST_F(NewFileTest, AFailedWriteLeavesNothing) {
    // A full disk, as a file size limit shows it: the write fails and no file or temporary stays.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string written;
    const int error = WriteNewFile(Numbered("big", 1), Text(std::string(100000, 'x')), &written);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(written, "");
    // A writer that gives up, and a folder that does not exist.
    EXPECT_EQ(WriteNewFile(Numbered("refused", 1), [](FILE*) { return false; }, &written), EIO);
    EXPECT_EQ(WriteNewFile(Numbered("missing/file", 1), Text("x"), &written), ENOENT);
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

// Over the file size limit (ulimit -f) the system sends SIGXFSZ, which would end the program and
// leave its temporary behind: the write fails instead, as on a full disk, and the program lives.
TEST_F(NewFileTest, AFileSizeLimitFailsTheWriteAndSparesTheProgram) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit small;
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::string written;
        const int error =
            WriteNewFile(Numbered("big", 1), Text(std::string(100000, 'x')), &written);
        // Still alive, and a second write finds the signal's way as it was.
        const int again = WriteNewFile(Numbered("big", 1), Text(std::string(100000, 'x')), &written);
        ::_exit(error == EFBIG && again == EFBIG && Entries().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

TEST_F(NewFileTest, TheUsersUmaskDecidesWhoMayReadIt) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        const mode_t before = ::umask(mask);
        char text[16];
        std::snprintf(text, sizeof text, "m%o", static_cast<unsigned>(mask));
        const std::string name = text;
        EXPECT_EQ(WriteNewFile(Numbered(name, 1), Text("x"), nullptr), 0);
        ::umask(before);
        struct stat info;
        ASSERT_EQ(::stat(name.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << name;
    }
}

// Programs writing to the same names at the same moment each get a name of their own, whole.
TEST_F(NewFileTest, WritersAtTheSameMomentEachGetANameOfTheirOwn) {
    constexpr int Writers = 6;
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string text(50000, static_cast<char>('a' + w));
            ::_exit(WriteNewFile(Numbered("game", 100), Text(text), nullptr) == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<char> seen;
    const std::vector<std::string> names = Entries();
    EXPECT_EQ(names.size(), static_cast<size_t>(Writers));
    for (const std::string& name : names) {
        const std::string text = Read(name);
        ASSERT_EQ(text.size(), 50000u) << name;
        EXPECT_EQ(text.find_first_not_of(text[0]), std::string::npos) << name;
        seen.insert(text[0]);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(Writers));
}

TEST_F(NewFileTest, APlaceThatCannotTakeANewFileIsFoundBeforehand) {
    std::filesystem::create_directory("folder");
    std::ofstream("earlier") << "x";
    const struct {
        const char* path;
        int error;
    } cases[] = {
        {"game.trz", 0},
        {"earlier", 0},  // a regular file: the next name is taken beside it
        {"folder/game.trz", 0},
        {"missing/game.trz", ENOENT},
        {"folder", EISDIR},
        {"/dev/full", EEXIST},
        {"earlier/game.trz", ENOTDIR},
        {"/proc/game.trz", ENOENT},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckNewFilePlace(c.path), c.error) << c.path;
    const std::vector<std::string> expected = {"earlier", "folder"};
    EXPECT_EQ(Entries(), expected);
    EXPECT_TRUE(std::filesystem::is_empty("folder"));
}

}  // namespace
