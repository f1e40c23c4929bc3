// The data-file lookup: loose files, the four archives in their order, the tree search, and
// archives that are damaged or hostile.
#include "archive/data_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_writer.h"
#include "platform/headless/headless.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Archive(const std::vector<ArchiveMember>& members) {
    std::vector<uint8_t> archive;
    std::string error;
    EXPECT_TRUE(BuildArchive(members, &archive, &error)) << error;
    return archive;
}

// Everything a FILE* still holds from its position on.
std::string Rest(FILE* file) {
    std::string text;
    int c;
    while ((c = std::fgetc(file)) != EOF) text += static_cast<char>(c);
    return text;
}

// What OpenDataFile delivers: the EntrySize bytes at the handle's position, or "(none)".
std::string Lookup(const char* name) {
    FILE* file = OpenDataFile(name);
    if (file == nullptr) {
        EXPECT_EQ(EntryOffset, 0u);
        EXPECT_EQ(EntrySize, 0u);
        return "(none)";
    }
    EXPECT_EQ(static_cast<long>(EntryOffset), std::ftell(file));
    std::string data(EntrySize, '\0');
    const size_t got = std::fread(data.data(), 1, EntrySize, file);
    std::fclose(file);
    EXPECT_EQ(got, EntrySize);
    return data;
}

class DataFilesTest : public ::testing::Test {
protected:
    void SetUp() override { Headless::Reset(); }
    void TearDown() override {
        DataFolder.clear();
        DataFolderMissing = false;
        FoldersLookedIn.clear();
        ForgetArchiveDirectories();
    }
    TempFolder folder_{"data"};  // the current folder while the test runs
};

TEST_F(DataFilesTest, LooseFileAndArchivesAreSearchedInOrder) {
    WriteFile("ONLY.ONE", Archive({{"BOTH.PIX", Bytes("only")}}));
    WriteFile("DATA.ONE", Archive({{"BOTH.PIX", Bytes("data")},
                                   {"LOOSE.PIX", Bytes("archived")},
                                   {"DATA.PIX", Bytes("data-only")}}));
    WriteFile("AUDIO.ONE", Archive({{"SOUND.MOD", Bytes("audio")}}));
    WriteFile("VIDEO.ONE", Archive({{"SOUND.MOD", Bytes("video")}, {"LAST.PIX", Bytes("v")}}));
    WriteFile("LOOSE.PIX", Bytes("loose"));
    const struct {
        const char* name;
        const char* data;
    } cases[] = {
        {"LOOSE.PIX", "loose"},  // a loose file shadows the archive entry
        {"BOTH.PIX", "only"},    // ONLY.ONE before DATA.ONE
        {"DATA.PIX", "data-only"}, {"SOUND.MOD", "audio"},  // AUDIO.ONE before VIDEO.ONE
        {"LAST.PIX", "v"},         {"NOWHERE.PIX", "(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Lookup(c.name), c.data) << c.name;
}

TEST_F(DataFilesTest, LooseFileHasOffsetZeroAndItsLength) {
    WriteFile("SOUND/TITEL.MOD", Bytes("module"));
    // Case-insensitive components, "\" as the separator, as on the original system.
    FILE* file = OpenDataFile("sound\\Titel.mod");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(EntryOffset, 0u);
    EXPECT_EQ(EntrySize, 6u);
    EXPECT_EQ(Rest(file), "module");
    std::fclose(file);
}

TEST_F(DataFilesTest, ArchiveEntryHandleSitsAtTheEntrysData) {
    WriteFile("DATA.ONE", Archive({{"A.WAV", Bytes("first")}, {"B.WAV", Bytes("second")}}));
    FILE* file = OpenDataFile("B.WAV");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(EntryOffset, 6u + 2 * 1032 + 5);
    EXPECT_EQ(EntrySize, 6u);
    EXPECT_EQ(Rest(file), "second");  // the data runs to the archive's end here
    std::fclose(file);
}

TEST_F(DataFilesTest, MagicMustBeTwoEqualLetters) {
    const struct {
        const char* magic;
        bool found;
    } cases[] = {{"OO", true}, {"oo", true}, {"Oo", false}, {"oO", false}, {"PK", false}};
    for (const auto& c : cases) {
        std::vector<uint8_t> archive = Archive({{"X.PIX", Bytes("x")}});
        archive[0] = static_cast<uint8_t>(c.magic[0]);
        archive[1] = static_cast<uint8_t>(c.magic[1]);
        WriteFile("DATA.ONE", archive);
        EXPECT_EQ(Lookup("X.PIX"), c.found ? "x" : "(none)") << c.magic;
    }
}

TEST_F(DataFilesTest, NamesMatchWithoutRegardToCaseButWhole) {
    WriteFile("DATA.ONE", Archive({{"SPIEL.PIX", Bytes("upper")},
                                   {"gross.pix", Bytes("lower")},
                                   {"sound\\spiel.mod", Bytes("in a folder")},
                                   {"SPIEL.PIX", Bytes("second")}}));
    EXPECT_EQ(Lookup("Spiel.Pix"), "upper");  // and of two equal names the first
    EXPECT_EQ(Lookup("GROSS.PIX"), "lower");
    EXPECT_EQ(Lookup("SOUND\\SPIEL.MOD"), "in a folder");
    EXPECT_EQ(Lookup("SPIEL.MOD"), "(none)");  // the directory part is part of the name
    EXPECT_EQ(Lookup("SPIEL.PI"), "(none)");
}

TEST_F(DataFilesTest, TreeSearchFindsABareNameDepthFirst) {
    WriteFile("pics/SPIEL.PIX", Bytes("sprites"));
    WriteFile("a/deeper/OTHER.PIX", Bytes("first in the tree"));
    WriteFile("z/OTHER.PIX", Bytes("later"));
    char buffer[DataNameBuffer] = "Spiel.PIX";
    TreeFileFound = false;
    FindFileInTree(".", buffer);
    EXPECT_TRUE(TreeFileFound);
    EXPECT_STREQ(buffer, ".\\pics\\spiel.pix");

    EXPECT_EQ(Lookup("SPIEL.PIX"), "sprites");
    EXPECT_EQ(Lookup("OTHER.PIX"), "first in the tree");
    // A directory part is never found by the search, even with the bare name in the tree.
    EXPECT_EQ(Lookup("GFX\\SPIEL.PIX"), "(none)");
}

TEST_F(DataFilesTest, TreeSearchSearchesIntoADirectoryOfTheSoughtName) {
    WriteFile("SPIEL.PIX/inner/SPIEL.PIX", Bytes("inside"));
    EXPECT_EQ(Lookup("SPIEL.PIX"), "inside");
    EXPECT_TRUE(TreeFileFound);
}

TEST_F(DataFilesTest, TreeSearchSearchesEachFolderOnceWhateverLinksPointBack) {
    WriteFile("deep/SPIEL.PIX", Bytes("found"));
    // Links back to folders above: followed blindly, they branch the search at every level.
    fs::create_directory_symlink(".", "again");
    fs::create_directory_symlink(".", "back");
    fs::create_directory_symlink("..", "deep/up");
    char buffer[DataNameBuffer] = "SPIEL.PIX";
    TreeFileFound = false;
    FindFileInTree(".", buffer);
    EXPECT_STREQ(buffer, ".\\deep\\spiel.pix");
    EXPECT_EQ(Lookup("NOWHERE.PIX"), "(none)");  // ends, having searched every folder once
}

// A link to a directory leads out of the data folder (a link to / walked the whole file system):
// the search never follows one, and it lists a bounded number of folders.
TEST_F(DataFilesTest, TreeSearchFollowsNoLinkToADirectoryAndIsBounded) {
    WriteFile("outside/LINKED.PIX", Bytes("outside"));
    WriteFile("game/FILE.PIX", Bytes("file"));
    fs::create_directory_symlink("../outside", "game/elsewhere");
    fs::create_directory_symlink("/", "game/root");
    fs::create_symlink("FILE.PIX", "game/ALIAS.PIX");  // a link to a file is a file
    char buffer[DataNameBuffer] = "LINKED.PIX";
    TreeFileFound = false;
    FindFileInTree("game", buffer);
    EXPECT_FALSE(TreeFileFound);
    std::strcpy(buffer, "alias.pix");
    FindFileInTree("game", buffer);
    EXPECT_TRUE(TreeFileFound);
    EXPECT_STREQ(buffer, "game\\alias.pix");

    for (int i = 0; i < 1100; ++i) fs::create_directories("wide/" + std::to_string(1000 + i));
    WriteFile("wide/2099/FAR.PIX", Bytes("far"));  // in the 1101st folder listed
    std::strcpy(buffer, "FAR.PIX");
    TreeFileFound = false;
    FindFileInTree("wide", buffer);
    EXPECT_FALSE(TreeFileFound);
}

// Started from a folder without the archives, the program reads the data folder installed with
// it (a build folder's data/, a package's ../share/games/trazo), and the tree search stays inside
// it: a file of the sought name in the starting folder's tree is never found.
TEST_F(DataFilesTest, StartedElsewhereTheLookupReadsOnlyTheInstalledDataFolder) {
    const struct {
        const char* program;  // the program's folder, below the test's folder
        const char* data;     // where its data lies
    } layouts[] = {{"build", "build/data"}, {"usr/games", "usr/share/games/trazo"}};
    for (const auto& layout : layouts) {
        const fs::path root = folder_.Path() / layout.program;
        const fs::path data = folder_.Path() / layout.data;
        fs::create_directories(root);
        WriteFile(data / "DATA.ONE", Archive({{"TITEL.JPG", Bytes("archived")}}));
        WriteFile(data / "LOOSE.PIX", Bytes("loose"));
        WriteFile(data / "pics/EXTRA.PIX", Bytes("in the data tree"));
        const fs::path home = folder_.Path() / "home";
        WriteFile(home / "sub/DECOY.PIX", Bytes("decoy"));
        WriteFile(home / "sub/EXTRA.PIX", Bytes("decoy"));
        fs::current_path(home);

        ChooseDataFolder(root.string());
        EXPECT_EQ(fs::canonical(DataFolder), fs::canonical(data)) << layout.program;
        EXPECT_EQ(Lookup("TITEL.JPG"), "archived") << layout.program;
        EXPECT_EQ(Lookup("loose.pix"), "loose") << layout.program;
        EXPECT_EQ(Lookup("EXTRA.PIX"), "in the data tree") << layout.program;
        EXPECT_EQ(Lookup("DECOY.PIX"), "(none)") << layout.program;

        // A folder of its own with an archive in it is played as it always was.
        WriteFile(home / "ONLY.ONE", Archive({{"OWN.PIX", Bytes("own")}}));
        ChooseDataFolder(root.string());
        EXPECT_TRUE(DataFolder.empty());
        EXPECT_EQ(Lookup("OWN.PIX"), "own") << layout.program;
        EXPECT_EQ(Lookup("DECOY.PIX"), "decoy") << layout.program;
        EXPECT_EQ(Lookup("TITEL.JPG"), "(none)") << layout.program;

        fs::current_path(folder_.Path());
        fs::remove_all(home);
    }
    // No archive anywhere: the current folder, as before.
    ChooseDataFolder((folder_.Path() / "nowhere").string());
    EXPECT_TRUE(DataFolder.empty());
}

// Started from a folder that holds none of the game's data, with no data installed beside the
// program, nothing is searched: neither the starting folder's tree (a player's home, /usr, /) nor
// anything else. A folder with loose files of the game's names is a data folder of its own.
TEST_F(DataFilesTest, WithoutADataFolderTheStartingFoldersTreeIsNeverSearched) {
    const fs::path program = folder_.Path() / "copied";
    fs::create_directories(program);
    const struct {
        const char* loose;     // a file beside the start, or ""
        bool missing;          // no data folder found
        const char* treeFind;  // what the tree search gives for the decoy
    } cases[] = {
        {"", true, "(none)"},           {"notes.txt", true, "(none)"},
        {"Titel.jpg", false, "decoy"},  {"sound/TITEL.MOD", false, "decoy"},
        {"FELD14.JPG", false, "decoy"},
    };
    for (const auto& c : cases) {
        const fs::path start = folder_.Path() / "start";
        WriteFile(start / "other/user/CLICK.WAV", Bytes("decoy"));
        if (*c.loose != '\0') WriteFile(start / c.loose, Bytes("loose"));
        fs::current_path(start);
        ChooseDataFolder(program.string());
        EXPECT_EQ(DataFolderMissing, c.missing) << c.loose;
        EXPECT_TRUE(DataFolder.empty()) << c.loose;
        EXPECT_EQ(Lookup("CLICK.WAV"), c.treeFind) << c.loose;
        if (c.missing) {
            const std::vector<std::string> expected = {
                fs::canonical(start).string(), fs::canonical(program).string() + "/data",
                fs::canonical(folder_.Path()).string() + "/share/games/trazo"};
            EXPECT_EQ(FoldersLookedIn, expected);
        }
        fs::current_path(folder_.Path());
        fs::remove_all(start);
    }
}

// A program folder whose path holds a "\" is a folder like any other: only the game's names have
// "\" between their folders.
TEST_F(DataFilesTest, AProgramFolderWithABackslashKeepsItsData) {
    const fs::path program = folder_.Path() / "odd\\place" / "build";
    WriteFile(program / "data" / "DATA.ONE", Archive({{"TITEL.JPG", Bytes("archived")}}));
    WriteFile(program / "data" / "SOUND" / "TITEL.MOD", Bytes("module"));
    WriteFile(program / "data" / "pics" / "DEEP.PIX", Bytes("deep"));
    fs::create_directories("home");
    fs::current_path("home");
    ChooseDataFolder(program.string());
    EXPECT_FALSE(DataFolderMissing);
    EXPECT_EQ(Lookup("TITEL.JPG"), "archived");
    EXPECT_EQ(Lookup("SOUND\\TITEL.MOD"), "module");
    EXPECT_EQ(Lookup("DEEP.PIX"), "deep");
    fs::current_path(folder_.Path());
}

// A FIFO of an archive's name (any case) would wait for a writer for ever: it is no archive, and
// the lookup goes on to the next place at once.
TEST_F(DataFilesTest, AFifoOfAnArchivesNameIsPassedOver) {
    ASSERT_EQ(::mkfifo("only.one", 0600), 0);
    ASSERT_EQ(::mkfifo("TITEL.JPG", 0600), 0);
    WriteFile("DATA.ONE", Archive({{"TITEL.JPG", Bytes("archived")}}));
    ChooseDataFolder((folder_.Path() / "elsewhere").string());
    EXPECT_FALSE(DataFolderMissing);
    EXPECT_EQ(Lookup("TITEL.JPG"), "archived");
    EXPECT_EQ(Lookup("MISSING.PIX"), "(none)");
}

TEST_F(DataFilesTest, FailedLookupClearsOffsetAndSize) {
    WriteFile("DATA.ONE", Archive({{"A.WAV", Bytes("12345")}}));
    FILE* file = OpenDataFile("A.WAV");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    ASSERT_NE(EntryOffset, 0u);
    EXPECT_EQ(OpenDataFile("B.WAV"), nullptr);
    EXPECT_EQ(EntryOffset, 0u);
    EXPECT_EQ(EntrySize, 0u);
    EXPECT_EQ(OpenArchiveEntry("MISSING.ONE", "A.WAV"), nullptr);
    EXPECT_EQ(EntrySize, 0u);
}

// Damaged archives: the lookup passes over them (or over the bad record) and goes on.
TEST_F(DataFilesTest, HostileArchivesAreSkipped) {
    WriteFile("DATA.ONE", Archive({{"X.PIX", Bytes("from data")}}));
    const std::vector<uint8_t> good = Archive({{"X.PIX", Bytes("bad")}, {"Y.PIX", Bytes("y")}});
    const struct {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
        const char* y;  // what Y.PIX gives afterwards
    } cases[] = {
        {"negative count", [](std::vector<uint8_t>& a) { PutLittle32(&a[2], 0xFFFFFFFF); },
         "(none)"},
        {"absurd count", [](std::vector<uint8_t>& a) { PutLittle32(&a[2], 0x7FFFFFFF); }, "(none)"},
        {"count reaching past the end", [](std::vector<uint8_t>& a) { PutLittle32(&a[2], 3); },
         "(none)"},
        {"truncated header", [](std::vector<uint8_t>& a) { a.resize(4); }, "(none)"},
        {"name without terminator",
         [](std::vector<uint8_t>& a) { std::fill(&a[6], &a[6 + 1024], 0xA7); }, "y"},
        {"offset past the end",
         [](std::vector<uint8_t>& a) { PutLittle32(&a[6 + 1024], 0xFFFFFFF0); }, "y"},
        {"size past the end", [](std::vector<uint8_t>& a) { PutLittle32(&a[6 + 1028], 5); }, "y"},
    };
    const auto openFiles = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    const auto filesBefore = openFiles();
    for (const auto& c : cases) {
        std::vector<uint8_t> archive = good;
        c.spoil(archive);
        WriteFile("ONLY.ONE", archive);
        EXPECT_EQ(Lookup("X.PIX"), "from data") << c.what;
        EXPECT_EQ(Lookup("Y.PIX"), c.y) << c.what;
        EXPECT_EQ(openFiles(), filesBefore) << c.what;  // each passed-over archive was closed
    }
}

// A directory is believed only as far as the file reaches and the format's 32-bit offsets
// reach: a sparse 10 GiB file claiming ten million records is no archive.
TEST(ArchiveFormatTest, TheDirectoryFitsTheFileAndTheFormatsReach) {
    const uint64_t GiB = uint64_t{1} << 30;
    const struct {
        int32_t count;
        uint64_t length;
        int32_t usable;
    } cases[] = {
        {2, 6 + 2 * 1032, 2},
        {3, 6 + 2 * 1032, 0},
        {-1, 1 << 20, 0},
        {4161790, 4 * GiB, 4161790},  // the most records 4 GiB hold
        {4161791, 10 * GiB, 0},
        {10404475, 10 * GiB + 1, 0},
        {0x7FFFFFFF, uint64_t{1} << 62, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsableEntryCount(c.count, c.length), c.usable) << c.count << " in " << c.length;
}

// A sparse archive with a large directory: its holes are passed over, its named records found
// (the first of two equal names), and a changed file is read again.
TEST_F(DataFilesTest, ALargeSparseDirectoryIsReadOnceAndSkipsItsHoles) {
    const int32_t count = 2000000;  // 2 GB of directory, almost all of it holes
    const uint64_t directoryEnd = 6 + uint64_t{count} * 1032;
    const auto record = [](const std::string& name, uint32_t offset, uint32_t size) {
        std::vector<uint8_t> bytes(1032, 0);
        for (size_t i = 0; i < name.size(); ++i) bytes[i] = static_cast<uint8_t>(name[i] ^ 0xFF);
        PutLittle32(&bytes[1024], offset);
        PutLittle32(&bytes[1028], size);
        return bytes;
    };
    const auto writeArchive = [&](const std::string& last, const std::string& contents) {
        std::fstream out("DATA.ONE", std::ios::binary | std::ios::in | std::ios::out |
                                         std::ios::trunc);
        const auto put = [&out](uint64_t at, const std::vector<uint8_t>& bytes) {
            out.seekp(static_cast<std::streamoff>(at));
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        };
        std::vector<uint8_t> header{'O', 'O', 0, 0, 0, 0};
        PutLittle32(&header[2], count);
        put(0, header);
        const uint32_t data = static_cast<uint32_t>(directoryEnd);
        put(6, record("FIRST.PIX", data, 5));
        put(6 + uint64_t{1000000} * 1032, record("twice.pix", data + 5, 4));
        put(6 + uint64_t{count - 2} * 1032, record("TWICE.PIX", data, 5));
        put(6 + uint64_t{count - 1} * 1032, record(last, data + 5, 4));
        put(directoryEnd, Bytes(contents));
    };
    writeArchive("LAST.PIX", "firstlast");
    EXPECT_EQ(Lookup("first.pix"), "first");
    EXPECT_EQ(Lookup("Last.Pix"), "last");
    EXPECT_EQ(Lookup("TWICE.PIX"), "last");  // the earlier of the two
    EXPECT_EQ(Lookup("NOWHERE.PIX"), "(none)");
    EXPECT_EQ(Lookup(""), "(none)");  // the holes' nameless records are nobody's
    writeArchive("OTHER.PIXEL", "firstlast and more");  // another file: read again
    EXPECT_EQ(Lookup("LAST.PIX"), "(none)");
    EXPECT_EQ(Lookup("other.pixel"), "last");
}

TEST_F(DataFilesTest, ReadDataFileReadsTheWholeEntryOrShowsTheBox) {
    WriteFile("AUDIO.ONE", Archive({{"CLICK.WAV", Bytes("RIFF....")}, {"EMPTY.WAV", {}}}));
    uint8_t* bytes = ReadDataFile("CLICK.WAV");
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), EntrySize), "RIFF....");
    std::free(bytes);
    bytes = ReadDataFile("EMPTY.WAV");
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(EntrySize, 0u);
    std::free(bytes);
    EXPECT_TRUE(Headless::Boxes().empty());

    EXPECT_EQ(ReadDataFile("LOS.WAV"), nullptr);
    ASSERT_EQ(Headless::Boxes().size(), 1u);
    EXPECT_EQ(Headless::Boxes()[0].text, "LOS.WAV");
    EXPECT_EQ(Headless::Boxes()[0].caption, "Error reading file");
}

TEST(ArchiveWriterTest, RefusesNamesTheFormatCannotHold) {
    std::vector<uint8_t> archive;
    std::string error;
    const std::string cases[] = {"", std::string(1024, 'A'), "BAD\xFFNAME"};
    for (const std::string& name : cases) {
        error.clear();
        EXPECT_FALSE(BuildArchive({{name, Bytes("x")}}, &archive, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(BuildArchive({{std::string(1023, 'A'), Bytes("x")}}, &archive, &error));
    EXPECT_EQ(archive.size(), 6u + 1032 + 1);
}

}  // namespace

namespace {

// Each archive whose directory does not hold together is named with what is wrong; whole ones
// and absent ones are no fault, and a FIFO of an archive's name is never waited on.
TEST_F(DataFilesTest, DamagedArchivesAreNamedWithTheirFault) {
    const std::vector<uint8_t> whole =
        Archive({{"TITEL.JPG", Bytes(std::string(3000, 't'))}, {"MENU1.JPG", Bytes("m")}});
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 1500);  // the data and a record gone
    std::vector<uint8_t> outside = whole;
    PutLittle32(&outside[ArchiveHeaderSize + ArchiveNameField], 1u << 30);  // data far beyond
    const struct {
        const char* archive;
        std::vector<uint8_t> bytes;
        const char* fault;  // "" for whole
    } cases[] = {
        {"ONLY.ONE", whole, ""},
        {"DATA.ONE", cut, "DATA.ONE is cut short or damaged: entry count 2 does not fit the file"},
        {"AUDIO.ONE", Bytes("RIFF\x04\x00\x00\x00WAVE"),
         "AUDIO.ONE is cut short or damaged: not an archive (it must begin \"OO\" or \"oo\")"},
        {"VIDEO.ONE", {}, "VIDEO.ONE is empty"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        WriteFile(c.archive, c.bytes);
        if (*c.fault != '\0') expected.push_back(c.fault);
    }
    EXPECT_EQ(DamagedArchives(), expected);
    WriteFile("DATA.ONE", outside);
    WriteFile("AUDIO.ONE", whole);
    std::filesystem::remove("VIDEO.ONE");
    ASSERT_EQ(::mkfifo("video.one", 0600), 0);
    EXPECT_EQ(DamagedArchives(),
              std::vector<std::string>{"DATA.ONE is cut short or damaged: directory record 0 is "
                                       "damaged (unterminated name or data outside the file)"});
}

}  // namespace
