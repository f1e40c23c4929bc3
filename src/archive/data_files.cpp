#include "archive/data_files.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_directory.h"
#include "archive/archive_format.h"
#include "display/display.h"
#include "platform/files.h"

uint32_t EntryOffset = 0;
uint32_t EntrySize = 0;
bool TreeFileFound = false;
std::string DataFolder;
bool DataFolderMissing = false;
std::vector<std::string> FoldersLookedIn;

namespace {

const char* const ArchiveNames[] = {"ONLY.ONE", "DATA.ONE", "AUDIO.ONE", "VIDEO.ONE"};

// Where an installed game's data lies, seen from the program's own folder.
#ifdef _WIN32
// On Windows the archives lie beside trazo.exe, wherever it was started from.
const char* const InstalledDataFolders[] = {".", "data"};
#else
const char* const InstalledDataFolders[] = {"data", "../share/games/trazo"};
#endif

// The loose files the game reads, besides the level pictures FELD1.JPG to FELD14.JPG.
const char* const LooseDataNames[] = {
    "TITEL.JPG",        "MENU1.JPG",    "MENU2.JPG",  "MENU3.JPG",        "EMENU1.JPG",
    "EMENU2.JPG",       "EMENU3.JPG",   "VTLOGO.JPG", "WERBUNG.JPG",      "PAUSED.JPG",
    "COMPLET.PIX",      "GAMEOVER.PIX", "INFO.PIX",   "FNTS.PIX",         "SPIEL.PIX",
    "MAKERS.PIX",       "EMAKERS.PIX",  "CLICK.WAV",  "GEFUELLT.WAV",     "LEBEN.WAV",
    "LOS.WAV",          "MONSTER.WAV",  "TOT.WAV",    "SOUND\\TITEL.MOD", "SOUND\\SPIEL.MOD",
    "SOUND\\WERBE.MOD", "TITEL.MOD",    "SPIEL.MOD",  "WERBE.MOD"};
constexpr int LevelPictureCount = 14;

bool HoldsFile(const std::string& folder, const char* name) {
    FILE* file = OpenGameFile(name, "rb", folder);
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool HoldsAnArchive(const std::string& folder) {
    for (const char* archive : ArchiveNames)
        if (HoldsFile(folder, archive)) return true;
    return false;
}

// A folder as the player would write it: "../share" taken away where the system can.
std::string Shown(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::weakly_canonical(SystemPath(folder.empty() ? "." : folder), error);
    return error ? folder : PathText(path);
}

FILE* Fail() {
    EntryOffset = 0;
    EntrySize = 0;
    return nullptr;
}

// A loose file in the data folder: offset 0, its whole length, positioned at its start.
FILE* OpenLooseFile(const char* name) {
    FILE* file = OpenGameFile(name, "rb", DataFolder);
    if (file == nullptr) return nullptr;
    const int64_t length = MeasureFile(file);
    if (length < 0 || length > UINT32_MAX) {  // a length the 32-bit size cannot describe
        std::fclose(file);
        return nullptr;
    }
    EntryOffset = 0;
    EntrySize = static_cast<uint32_t>(length);
    return file;
}

}  // namespace

bool HoldsGameData(const std::string& folder) {
    if (HoldsAnArchive(folder)) return true;
    for (const char* name : LooseDataNames)
        if (HoldsFile(folder, name)) return true;
    for (int level = 1; level <= LevelPictureCount; ++level) {
        const std::string name = "FELD" + std::to_string(level) + ".JPG";
        if (HoldsFile(folder, name.c_str())) return true;
    }
    return false;
}

std::string DataFolderShown() { return Shown(DataFolder); }

std::vector<std::string> DamagedArchives() {
    std::vector<std::string> damaged;
    for (const char* archive : ArchiveNames) {
        FILE* file = OpenGameFile(archive, "rb", DataFolder);
        if (file == nullptr) continue;
        std::vector<ArchiveEntry> entries;
        std::string error;
        const int64_t length = MeasureFile(file);
        if (length == 0)
            damaged.push_back(std::string(archive) + " is empty");
        else if (!ReadArchiveDirectory(file, &entries, &error))
            damaged.push_back(std::string(archive) + " is cut short or damaged: " + error);
        std::fclose(file);
    }
    return damaged;
}

void ChooseDataFolder(const std::string& programFolder) {
    DataFolder.clear();
    DataFolderMissing = false;
    FoldersLookedIn.clear();
    // A folder that holds the archives is played as it is, loose files and all.
    if (HoldsAnArchive("")) return;
    FoldersLookedIn.push_back(Shown(""));
    if (!programFolder.empty()) {
        for (const char* relative : InstalledDataFolders) {
            const std::string folder = programFolder + "/" + relative;
            if (HoldsAnArchive(folder)) {
                DataFolder = folder;
                return;
            }
            // The program's own folder may be the current one (on Windows "." is looked in
            // beside it): a folder is named once.
            const std::string shown = Shown(folder);
            if (std::find(FoldersLookedIn.begin(), FoldersLookedIn.end(), shown) ==
                FoldersLookedIn.end())
                FoldersLookedIn.push_back(shown);
        }
    }
    // Loose files of the game's names make the current folder the data folder too; anything
    // else is no data folder, and the tree search must not walk the player's folders for it.
    if (HoldsGameData("")) return;
    DataFolderMissing = true;
}

FILE* OpenArchiveEntry(const char* archiveName, const char* name) {
    return OpenArchiveEntryIn({}, archiveName, name);
}

namespace {

// Directory records read at a time.
constexpr int32_t RecordsPerRead = 64;
// A directory up to this size is read afresh by every lookup (the game's own hold a few dozen
// records); a larger one is read once and its names kept, as hashes, until the file changes.
constexpr uint64_t DirectoryReadEachTime = uint64_t{1} << 20;

// Reads at a position, as pread: where the system has no pread, the descriptor's own position is
// moved (the stream around it is positioned afresh before it reads again).
ssize_t ReadAt(int descriptor, void* buffer, size_t bytes, int64_t position) {
#ifdef _WIN32
    if (::_lseeki64(descriptor, position, SEEK_SET) != position) return -1;
    return ::_read(descriptor, buffer, static_cast<unsigned>(bytes));
#else
    return ::pread(descriptor, buffer, bytes, position);
#endif
}

// Every sound record with a name among the archive's first usable ones, in order, read in large
// pieces; a hole of a sparse file (records of zeros, nameless) is passed over unread. visit gets
// the record's number and entry and returns true to stop.
template <typename Visit>
void ScanDirectory(int descriptor, int32_t usable, uint64_t length, const Visit& visit) {
    std::vector<uint8_t> records(static_cast<size_t>(RecordsPerRead) * ArchiveEntrySize);
    ArchiveEntry entry;
    int32_t next = 0;
    while (next < usable) {
        const int64_t position = ArchiveHeaderSize + int64_t{next} * ArchiveEntrySize;
#ifdef SEEK_DATA
        const off_t data = ::lseek(descriptor, position, SEEK_DATA);
        if (data < 0 && errno == ENXIO) return;  // nothing but a hole to the end
        if (data > position) {
            // The records wholly inside the hole are passed over; the one where data begins
            // is read.
            const off_t holder = (data - ArchiveHeaderSize) / ArchiveEntrySize;
            if (holder >= usable) return;
            if (holder > next) {
                next = static_cast<int32_t>(holder);
                continue;
            }
        }
#endif
        const int32_t count = std::min(RecordsPerRead, usable - next);
        const size_t bytes = static_cast<size_t>(count) * ArchiveEntrySize;
        ssize_t got = 0;
        do {
            got = ReadAt(descriptor, records.data(), bytes, position);
        } while (got < 0 && errno == EINTR);
        if (got != static_cast<ssize_t>(bytes)) return;  // cut short since it was measured
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* record = records.data() + static_cast<size_t>(i) * ArchiveEntrySize;
            // A record that points outside the archive or whose name never ends is passed over.
            if (!ParseArchiveEntry(record, length, &entry) || entry.name.empty()) continue;
            if (visit(next + i, entry)) return;
        }
        next += count;
    }
}

uint64_t NameHash(const std::string& lowerName) {
    uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (const char c : lowerName) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211u;
    return hash;
}

// A large archive's directory as read once: for each named record, its lower-case name's hash
// and its number, sorted. Kept while the file is the same file, unchanged.
struct DirectoryIndex {
    dev_t device = 0;
    ino_t inode = 0;
    off_t length = 0;
    timespec modified{};
    timespec changed{};
    int32_t count = 0;
    std::vector<std::pair<uint64_t, int32_t>> records;
};

std::map<std::string, DirectoryIndex> LargeDirectories;

bool Same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The file's last change to its bytes and to itself (Windows keeps whole seconds there).
#ifdef _WIN32
timespec Modified(const struct stat& info) { return timespec{info.st_mtime, 0}; }
timespec Changed(const struct stat& info) { return timespec{info.st_ctime, 0}; }
#else
timespec Modified(const struct stat& info) { return info.st_mtim; }
timespec Changed(const struct stat& info) { return info.st_ctim; }
#endif

const DirectoryIndex& IndexOf(const std::string& path, int descriptor, int32_t usable,
                              uint64_t length) {
    struct stat info {};
    ::fstat(descriptor, &info);
    DirectoryIndex& index = LargeDirectories[path];
    if (index.device == info.st_dev && index.inode == info.st_ino &&
        index.length == info.st_size && Same(index.modified, Modified(info)) &&
        Same(index.changed, Changed(info)) && index.count == usable)
        return index;
    index = DirectoryIndex{info.st_dev, info.st_ino, info.st_size, Modified(info), Changed(info),
                           usable, {}};
    ScanDirectory(descriptor, usable, length, [&index](int32_t number, const ArchiveEntry& entry) {
        index.records.emplace_back(NameHash(LowerAscii(entry.name)), number);
        return false;
    });
    std::sort(index.records.begin(), index.records.end());
    return index;
}

// The first record of the wanted (lower-case) name, through the index of a large directory: each
// record of the name's hash is read again and compared.
bool FindInIndex(const DirectoryIndex& index, int descriptor, uint64_t length,
                 const std::string& wanted, ArchiveEntry* found) {
    const uint64_t hash = NameHash(wanted);
    auto at = std::lower_bound(index.records.begin(), index.records.end(),
                               std::make_pair(hash, int32_t{0}));
    uint8_t record[ArchiveEntrySize];
    for (; at != index.records.end() && at->first == hash; ++at) {
        const int64_t position = ArchiveHeaderSize + int64_t{at->second} * ArchiveEntrySize;
        if (ReadAt(descriptor, record, sizeof record, position) != sizeof record) continue;
        if (ParseArchiveEntry(record, length, found) && LowerAscii(found->name) == wanted)
            return true;
    }
    return false;
}

}  // namespace

void ForgetArchiveDirectories() { LargeDirectories.clear(); }

FILE* OpenArchiveEntryIn(const std::string& folder, const char* archiveName, const char* name) {
    if (archiveName == nullptr || name == nullptr || *name == '\0' ||
        std::strlen(name) >= DataNameBuffer)
        return Fail();
    FILE* file = OpenGameFile(archiveName, "rb", folder);
    if (file == nullptr) return Fail();
    const int64_t length = MeasureFile(file);
    uint8_t header[ArchiveHeaderSize];
    int32_t count = 0;
    if (length < 0 || std::fread(header, 1, sizeof header, file) != sizeof header ||
        !ParseArchiveHeader(header, &count)) {
        std::fclose(file);
        return Fail();
    }
    const std::string wanted = LowerAscii(name);
    const int32_t usable = UsableEntryCount(count, static_cast<uint64_t>(length));
    const uint64_t size = static_cast<uint64_t>(length);
    const int descriptor = ::fileno(file);
    ArchiveEntry entry;
    bool found = false;
    if (uint64_t{static_cast<uint32_t>(usable)} * ArchiveEntrySize <= DirectoryReadEachTime) {
        ScanDirectory(descriptor, usable, size, [&](int32_t, const ArchiveEntry& candidate) {
            found = LowerAscii(candidate.name) == wanted;
            if (found) entry = candidate;
            return found;
        });
    } else {
        const std::string path = ResolveGamePath(archiveName, folder);
        found = FindInIndex(IndexOf(path, descriptor, usable, size), descriptor, size, wanted,
                            &entry);
    }
    // The stream's position is set anew: the scan moved the descriptor under it.
    if (found && std::fseek(file, static_cast<long>(entry.offset), SEEK_SET) == 0) {
        EntryOffset = entry.offset;
        EntrySize = entry.size;
        return file;
    }
    std::fclose(file);
    return Fail();
}

namespace {

// The folders one search lists at most: a data folder holds a handful, and a search that strays
// into a large tree (a data folder that is somebody's home, a file system mounted below it) gives
// up rather than hold the game up.
constexpr size_t MostFoldersSearched = 1024;

// A directory reached a second time (a bind mount, a hard-linked folder) is not searched again,
// and the search ends once it has listed MostFoldersSearched folders.
bool FirstVisit(const std::string& base, const std::string& directory,
                std::set<std::string>* searched) {
    if (searched->size() >= MostFoldersSearched) return false;
    std::error_code error;
    const std::filesystem::path real =
        std::filesystem::canonical(SystemPath(ResolveGamePath(directory.c_str(), base)), error);
    return !error && searched->insert(PathText(real)).second;
}

// The search below directory inside base ("" for the current folder), a folder of the system's
// that stays out of the path the buffer receives, as it stays out of the lower-casing.
void SearchDirectory(const std::string& base, const std::string& directory, char* buffer,
                     std::set<std::string>* searched) {
    const std::string dir = LowerAscii(directory);
    if (!FirstVisit(base, dir, searched)) return;
    const std::string pattern = dir + "\\*.*";
    WIN32_FIND_DATAA data;
    HANDLE listing = FindFirstFileA(pattern.c_str(), &data, base);
    if (listing == INVALID_HANDLE_VALUE) return;
    const std::string wanted = LowerAscii(buffer);
    do {
        if (TreeFileFound) break;
        const std::string entryName = data.cFileName;
        const std::string path = dir + "\\" + entryName;
        const bool isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A link to a directory leads out of the data folder (data/root -> / walked the whole
        // file system): it is never searched into, nor taken for a file.
        const bool isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (isDirectory && isLink) continue;
        if (isDirectory && entryName != "." && entryName != "..") {
            // A path that no longer fits the buffer is not searched into.
            if (path.size() < DataNameBuffer) SearchDirectory(base, path, buffer, searched);
        } else if (LowerAscii(entryName) == wanted) {
            const std::string found = LowerAscii(dir + "\\" + buffer);
            if (found.size() < DataNameBuffer) {
                std::memcpy(buffer, found.c_str(), found.size() + 1);
                TreeFileFound = true;
            }
        }
    } while (FindNextFileA(listing, &data));
    FindClose(listing);
}

}  // namespace

void FindFileInTree(const char* directory, char* buffer) {
    std::set<std::string> searched;
    SearchDirectory("", directory, buffer, &searched);
}

FILE* OpenDataFile(const char* name) {
    if (name == nullptr || std::strlen(name) >= DataNameBuffer) return Fail();
    if (FILE* file = OpenLooseFile(name)) return file;
    for (const char* archive : ArchiveNames)
        if (FILE* file = OpenArchiveEntryIn(DataFolder, archive, name)) return file;
    // The tree below the data folder only: started elsewhere, the user's folders stay unsearched,
    // and without a data folder there is no tree to search.
    if (DataFolderMissing) return Fail();
    char buffer[DataNameBuffer];
    std::memcpy(buffer, name, std::strlen(name) + 1);
    TreeFileFound = false;
    std::set<std::string> searched;
    SearchDirectory(DataFolder, ".", buffer, &searched);
    if (FILE* file = OpenLooseFile(buffer)) return file;
    return Fail();
}

uint8_t* ReadDataFile(const char* name) {
    FILE* file = OpenDataFile(name);
    if (file == nullptr) {
        ShowError(name != nullptr ? name : "", "Error reading file");
        return nullptr;
    }
    // One byte more than needed, so that an empty file still gives a buffer of its own.
    auto* bytes = static_cast<uint8_t*>(std::calloc(std::size_t{EntrySize} + 1, 1));
    if (bytes != nullptr) {
        // A short read is not detected; the calloc leaves the missing tail zero, never undefined.
        const size_t got = std::fread(bytes, 1, EntrySize, file);
        (void)got;
    }
    std::fclose(file);
    return bytes;
}
