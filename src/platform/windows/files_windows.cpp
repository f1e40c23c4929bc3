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
#include "platform/system_files.h"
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
    const size_t start = FileNameStart(path);
    if (start == 0) return {};
    const size_t cut = start - 1;
    if (path[cut] == ':' || cut == 0 || (cut == 2 && path[1] == ':'))
        return path.substr(0, cut + 1);  // "C:", "\\" or "C:\\" as they are
    return path.substr(0, cut);
}

bool IsBareName(const std::string& path) { return !path.empty() && FileNameStart(path) == 0; }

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

}  // namespace

int SystemFiles::CreateTemporary(const std::string& folder, std::string* temporary, FILE** file) {
    *temporary = TemporaryName(folder);
    return win32::CreateNewFile(*temporary, file);
}

int SystemFiles::GiveName(const std::string& temporary, const std::string& name, bool* moved) {
    const int given = win32::MoveWithoutReplacing(temporary, name);
    *moved = given == 0;
    return given;
}

void SystemFiles::Remove(const std::string& path) { win32::RemoveFile(path); }

// Writes the file through to the disk.
int SystemFiles::FillAndClose(FILE* file, const std::function<bool(FILE*)>& write) {
    errno = 0;
    int error = write(file) ? 0 : (errno != 0 ? errno : EIO);
    if (std::ferror(file) != 0 && error == 0) error = EIO;
    const int flushed = win32::FlushToDisk(file);
    if (flushed != 0 && error == 0) error = flushed;
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error;
}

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
    return WriteNewFileIn(place.empty() ? FolderOf(first) : place, target(0), target, write,
                          written);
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

bool SystemFiles::ListFolder(const std::string& path, std::vector<ListedEntry>* entries) {
    std::vector<win32::FolderEntry> found;
    if (!win32::ListFolder(path, &found)) return false;
    for (const win32::FolderEntry& entry : found)
        entries->push_back(
            {entry.name, entry.directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL});
    return true;
}

PathRules SystemPathRules() { return PathRules::Windows; }

bool ListFolderNames(const std::string& folder, size_t limit, std::vector<std::string>* names) {
    names->clear();
    std::vector<win32::FolderEntry> found;
    if (!win32::ListFolder(folder, &found)) return false;
    for (size_t i = 0; i < found.size() && names->size() < limit; ++i)
        names->push_back(found[i].name);
    return true;
}

int ReadFileEnds(const std::string& path, size_t headSize, size_t tailSize,
                 std::vector<uint8_t>* head, std::vector<uint8_t>* tail, uint64_t* size) {
    head->clear();
    tail->clear();
    *size = 0;
    // A link (reparse point), folder or device of the name is not read.
    const win32::PathKind kind = win32::KindOfPath(path);
    if (kind == win32::PathKind::Missing) return ENOENT;
    if (kind != win32::PathKind::RegularFile) return EINVAL;
    FILE* file = win32::OpenRegularFile(path, win32::OpenFor::Reading);
    if (file == nullptr) return EACCES;
    int error = 0;
    if (_fseeki64(file, 0, SEEK_END) != 0) error = EIO;
    const long long end = error == 0 ? _ftelli64(file) : -1;
    if (end < 0) error = EIO;
    auto readAt = [&](std::vector<uint8_t>* out, size_t count, long long at) {
        if (error != 0) return;
        out->resize(count);
        if (_fseeki64(file, at, SEEK_SET) != 0) error = EIO;
        const size_t got = error == 0 ? std::fread(out->data(), 1, count, file) : 0;
        out->resize(got);
    };
    if (error == 0) {
        *size = static_cast<uint64_t>(end);
        const size_t fileSize = static_cast<size_t>(end);
        readAt(head, std::min(headSize, fileSize), 0);
        const size_t tailCount = std::min(tailSize, fileSize);
        readAt(tail, tailCount, static_cast<long long>(fileSize - tailCount));
    }
    std::fclose(file);
    return error;
}

int RemoveRegularFile(const std::string& path) {
    const win32::PathKind kind = win32::KindOfPath(path);
    if (kind == win32::PathKind::Missing) return ENOENT;
    if (kind != win32::PathKind::RegularFile) return EINVAL;
    return win32::RemoveFile(path) ? 0 : EACCES;
}

std::string BestGamesFolder() {
    const std::string local = win32::LocalAppDataFolder();
    return local.empty() ? std::string() : local + "\\Trazo\\best";
}
