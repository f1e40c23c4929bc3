// Game file names on a case-sensitive file system.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/cp1252.h"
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

TEST(Cp1252Test, ConvertsToUtf8) {
    EXPECT_EQ(Cp1252ToUtf8("Trazo f\xFCr Windows"), "Trazo f\xC3\xBCr Windows");
    EXPECT_EQ(Cp1252ToUtf8("\x80 \x9F \xA0"), "\xE2\x82\xAC \xC5\xB8 \xC2\xA0");
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");  // undefined in the code page
    EXPECT_EQ(Cp1252ToUtf8("plain\n\ttext"), "plain\n\ttext");
}

TEST(Cp1252Test, TabsBecomeSpacesToTheNextStopOfEight) {
    EXPECT_EQ(ExpandTabs("ESC\tSpiel\nF11\tScreenshot"), "ESC     Spiel\nF11     Screenshot");
    EXPECT_EQ(ExpandTabs("12345678\tx"), "12345678        x");
    EXPECT_EQ(ExpandTabs("\xC3\xBC\tx"), "\xC3\xBC       x");  // one column for a two-byte letter
    EXPECT_EQ(ExpandTabs("no tabs"), "no tabs");
}

}  // namespace
