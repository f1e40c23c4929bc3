// Files by the game's names on Windows (platform/files.h): the paths are UTF-8 and reach Windows
// through its wide-character API (win32_system.h), so a folder named with any character works.
// The file system matches names without regard to case itself; "\" and "/" both separate folders.
#include <algorithm>
#include <cstring>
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
    if (IsSeparator(folder.back())) return folder + name;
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

FILE* CreateDumpFile(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    for (const char* c = name; *c != '\0'; ++c)
        if (IsSeparator(*c) || *c == ':') return nullptr;  // exactly a name, never a path
    DecideDumpPlace();
    return win32::OpenRegularFile(JoinedPath(Dumps.folder, name), win32::OpenFor::WritingNoLink);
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
