// Files by the game's names on Windows (platform/files.h): the paths are UTF-8 and reach Windows
// through its wide-character API (win32_system.h), so a folder named with any character works.
// The file system matches names without regard to case itself; "\" and "/" both separate folders.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/win_api.h"
#include "platform/windows/win32_system.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where screen dumps go: the current folder, or when it takes no new files (a program started in
// its folder under Program Files) the user's Pictures folder, else Documents. Decided at the first
// dump, before anything is written, and said once.
struct DumpPlace {
    bool decided = false;
    std::string folder;  // "" for the current folder
};
DumpPlace Dumps;

std::string JoinedPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (IsSeparator(folder.back()) || folder.back() == ':') return folder + name;
    return folder + "\\" + name;
}

void DecideDumpPlace() {
    if (Dumps.decided) return;
    Dumps.decided = true;
    if (win32::FolderTakesNewFiles("")) return;
    for (const std::string& folder : {win32::PicturesFolder(), win32::DocumentsFolder()}) {
        if (folder.empty() || !win32::FolderTakesNewFiles(folder)) continue;
        Dumps.folder = folder;
        const bool german = (GetUserDefaultLangID() & 0x3FF) == LANG_GERMAN;
        const std::string text =
            (german ? "Dieser Ordner nimmt keine Screenshots auf; sie kommen nach\n"
                    : "This folder takes no screen dumps; they go to\n") +
            folder;
        std::fprintf(stderr, "trazo: screen dumps go to %s\n", folder.c_str());
        // The box shows code page 1252; a folder's other characters would come out wrong there.
        std::string shown;
        for (const char c : text) shown.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
        MessageBoxA(nullptr, shown.c_str(), "Trazo", MB_OK);
        return;
    }
}

}  // namespace

std::string ResolveGamePath(const char* name, const std::string& folder) {
    if (name == nullptr) return {};
    // The folder is a path of the system's, taken as it is; the name's parts are added to it.
    std::string path = folder;
    if (path.empty() && IsSeparator(*name)) path.push_back('\\');  // from the drive's root
    std::string part;
    for (const char* c = name;; ++c) {
        if (*c != '\0' && !IsSeparator(*c)) {
            part.push_back(*c);
            continue;
        }
        if (!part.empty()) {
            if (!path.empty() && !IsSeparator(path.back())) path.push_back('\\');
            path += part;
            part.clear();
        }
        if (*c == '\0') break;
    }
    return path;
}

FILE* OpenGameFile(const char* name, const char* mode, const std::string& folder) {
    if (name == nullptr || *name == '\0' || mode == nullptr) return nullptr;
    const std::string path = ResolveGamePath(name, folder);
    const bool writing = std::strchr(mode, 'w') != nullptr;
    return win32::OpenRegularFile(path, writing ? win32::OpenFor::Writing
                                                : win32::OpenFor::Reading);
}

namespace {

// The folder part of a path ("" for a bare name, which lies in the current folder).
std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\/:");
    if (cut == std::string::npos) return {};
    if (path[cut] == ':' || cut == 0 || (cut == 2 && path[1] == ':'))
        return path.substr(0, cut + 1);  // "C:", "\\" or "C:\\" as they are
    return path.substr(0, cut);
}

bool IsBareName(const std::string& path) {
    return !path.empty() && path.find_first_of("\\/:") == std::string::npos;
}

// A name nobody guesses beforehand; the exclusive create makes it safe in any case.
std::string TemporaryName(const std::string& folder) {
    static std::random_device source;
    static uint64_t count = 0;
    const uint64_t mix = (static_cast<uint64_t>(source()) << 20) ^ static_cast<uint64_t>(source()) ^
                         (++count * 0x9E3779B97F4A7C15ull);
    char text[32];
    std::snprintf(text, sizeof text, ".trazo-%012llx.part",
                  static_cast<unsigned long long>(mix & 0xFFFFFFFFFFFFull));
    return JoinedPath(folder, text);
}

// Fills the new file and writes it through to the disk; closes it either way. 0 or the first
// error.
int FillAndClose(FILE* file, const std::function<bool(FILE*)>& write) {
    errno = 0;
    int error = write(file) ? 0 : (errno != 0 ? errno : EIO);
    if (std::ferror(file) != 0 && error == 0) error = EIO;
    const int flushed = win32::FlushToDisk(file);
    if (flushed != 0 && error == 0) error = flushed;
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error;
}

}  // namespace

int WriteNewFile(const std::function<std::string(int)>& name,
                 const std::function<bool(FILE*)>& write, std::string* written) {
    if (written != nullptr) written->clear();
    const std::string first = name(0);
    if (first.empty()) return EINVAL;
    // A bare name (a screen dump's) goes where the current folder's new files go: there, or to
    // Pictures when the current folder takes none.
    std::string place;
    if (IsBareName(first)) {
        DecideDumpPlace();
        place = Dumps.folder;
    }
    const auto target = [&](int i) {
        const std::string given = i == 0 ? first : name(i);
        return given.empty() || place.empty() ? given : JoinedPath(place, given);
    };
    const std::string folder = place.empty() ? FolderOf(first) : place;
    std::string temporary;
    FILE* file = nullptr;
    for (int attempt = 0; attempt < 64 && file == nullptr; ++attempt) {
        temporary = TemporaryName(folder);
        const int error = win32::CreateNewFile(temporary, &file);
        if (error != 0 && error != EEXIST) return error;
    }
    if (file == nullptr) return EEXIST;
    int error = FillAndClose(file, write);
    bool moved = false;
    for (int i = 0; error == 0; ++i) {
        const std::string path = target(i);
        if (path.empty()) {
            error = EEXIST;
            break;
        }
        const int given = win32::MoveWithoutReplacing(temporary, path);
        if (given == 0) {
            moved = true;
            if (written != nullptr) *written = path;
            break;
        }
        if (given != EEXIST) error = given;
    }
    if (!moved) win32::RemoveFile(temporary);
    return error;
}

int CheckNewFilePlace(const std::string& path) {
    if (path.empty()) return ENOENT;
    switch (win32::KindOfPath(path)) {
    case win32::PathKind::Folder: return EISDIR;
    case win32::PathKind::Other: return EEXIST;  // only a regular file is an earlier game
    default: break;
    }
    const std::string folder = FolderOf(path);
    if (!folder.empty()) {
        const win32::PathKind kind = win32::KindOfPath(folder);
        if (kind == win32::PathKind::Missing) return ENOENT;
        if (kind == win32::PathKind::RegularFile) return ENOTDIR;
    }
    // Tried for real: permissions and read-only media show here.
    const std::string probe = TemporaryName(folder);
    FILE* file = nullptr;
    const int error = win32::CreateNewFile(probe, &file);
    if (error != 0) return error;
    std::fclose(file);
    win32::RemoveFile(probe);
    return 0;
}

std::filesystem::path SystemPath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string ProgramFolder() {
    const std::string program = win32::ProgramPath();
    const size_t cut = program.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : program.substr(0, cut);
}

struct FindListing {
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

namespace {

WIN32_FIND_DATAA MakeEntry(const char* name, bool directory) {
    WIN32_FIND_DATAA data{};
    data.dwFileAttributes = directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    std::strncpy(data.cFileName, name, sizeof data.cFileName - 1);
    return data;
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data, const std::string& folder) {
    if (pattern == nullptr || data == nullptr) return INVALID_HANDLE_VALUE;
    std::string directory = pattern;
    const size_t cut = directory.find_last_of("\\/");
    directory = cut == std::string::npos ? "." : directory.substr(0, cut);
    const std::string path = ResolveGamePath(directory.c_str(), folder);
    std::vector<win32::FolderEntry> found;
    if (!win32::ListFolder(path, &found)) return INVALID_HANDLE_VALUE;
    auto* listing = new FindListing();
    listing->entries.push_back(MakeEntry(".", true));
    listing->entries.push_back(MakeEntry("..", true));
    for (const win32::FolderEntry& entry : found) {
        if (entry.name.size() >= sizeof data->cFileName) continue;  // too long to list
        listing->entries.push_back(MakeEntry(entry.name.c_str(), entry.directory));
    }
    // Sorted names make the search repeatable, as on every other system.
    std::sort(listing->entries.begin() + 2, listing->entries.end(),
              [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
                  return std::strcmp(a.cFileName, b.cFileName) < 0;
              });
    *data = listing->entries[0];
    listing->next = 1;
    return listing;
}

BOOL FindNextFileA(HANDLE listing, WIN32_FIND_DATAA* data) {
    if (listing == nullptr || data == nullptr || listing->next >= listing->entries.size()) return 0;
    *data = listing->entries[listing->next++];
    return 1;
}

BOOL FindClose(HANDLE listing) {
    delete listing;
    return listing != nullptr;
}
