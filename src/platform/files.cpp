// The parts of the game's files that every system shares: a new file written whole under the
// first free name, and the directory listing of the tree search.
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/system_files.h"

// Two phases. First, up to 64 attempts to create a temporary in folder, retrying only on EEXIST
// and returning any other error at once. Second, once write has filled and closed it, the
// temporary is offered each name in turn until one is free.
int WriteNewFileIn(const std::string& folder, const std::string& first,
                   const std::function<std::string(int)>& name,
                   const std::function<bool(FILE*)>& write, std::string* written) {
    std::string temporary;
    FILE* file = nullptr;
    for (int attempt = 0; attempt < 64 && file == nullptr; ++attempt) {
        const int error = SystemFiles::CreateTemporary(folder, &temporary, &file);
        if (error != 0 && error != EEXIST) return error;
    }
    if (file == nullptr) return EEXIST;
    int error = SystemFiles::FillAndClose(file, write);
    bool moved = false;
    // Index 0 uses first and name is never called with 0: when first exists and name(1) is free,
    // *written becomes name(1).
    for (int i = 0; error == 0; ++i) {
        const std::string target = i == 0 ? first : name(i);
        // An empty name means every candidate was taken, so the result is EEXIST.
        if (target.empty()) {
            error = EEXIST;
            break;
        }
        const int given = SystemFiles::GiveName(temporary, target, &moved);
        if (given == 0) {
            if (written != nullptr) *written = target;
            break;
        }
        // Any error other than EEXIST also sets error, which ends the loop.
        if (given != EEXIST) error = given;
    }
    // Whenever the temporary was not moved, including after a failed write or an error while
    // naming, it is removed, so no partial file remains.
    if (!moved) SystemFiles::Remove(temporary);
    return error;
}

// On Windows the name starts after the last "\", "/" or ":": "C:game.trz" gives 2, and "game.trz"
// gives 0.
size_t FileNameStart(const std::string& path, PathRules rules) {
    const size_t cut = path.find_last_of(rules == PathRules::Windows ? "\\/:" : "/");
    return cut == std::string::npos ? 0 : cut + 1;
}

namespace {

// "com1.txt" is cut to "com1", then uppercased to "COM1": four characters, starting with COM and
// ending in 1 to 9, so true. "COM0" and "COM10" are false.
bool IsWindowsDeviceName(std::string name) {
    // Only the part before the first dot counts, and spaces at its end do not.
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" ||
        name == "CONOUT$")
        return true;
    return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) &&
           name[3] >= '1' && name[3] <= '9';
}

}  // namespace

// The trailing colons are stripped before the name is cut out, so "dir\CON:" is checked as "CON".
std::string NewFileNameFault(const std::string& path, PathRules rules) {
    if (rules != PathRules::Windows) return {};
    // "CON:" names the device as "CON" does.
    std::string trimmed = path;
    while (!trimmed.empty() && trimmed.back() == ':') trimmed.pop_back();
    const std::string name = trimmed.substr(FileNameStart(trimmed, rules));
    if (IsWindowsDeviceName(name)) return "is the name of a device on Windows, not of a file";
    // "." and ".." are exempt from the rule about a last dot.
    if (!name.empty() && name != "." && name != ".." && (name.back() == '.' || name.back() == ' '))
        return "ends in a dot or a space, which Windows leaves out of a file's name";
    return {};
}

// entries holds "." and ".." first, then the sorted names; next is the index that FindNextFileA
// hands out next.
struct FindListing {
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

namespace {

WIN32_FIND_DATAA MakeEntry(const char* name, DWORD attributes) {
    WIN32_FIND_DATAA data{};
    data.dwFileAttributes = attributes;
    std::strncpy(data.cFileName, name, sizeof data.cFileName - 1);
    return data;
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data, const std::string& folder) {
    if (pattern == nullptr || data == nullptr) return INVALID_HANDLE_VALUE;
    std::string directory = pattern;
    const size_t cut = directory.find_last_of("\\/");
    // Only the part before the last separator is used; "*.*" after it is ignored, and a pattern
    // without any separator lists ".".
    directory = cut == std::string::npos ? "." : directory.substr(0, cut);
    std::vector<SystemFiles::ListedEntry> found;
    if (!SystemFiles::ListFolder(ResolveGamePath(directory.c_str(), folder), &found))
        return INVALID_HANDLE_VALUE;
    auto* listing = new FindListing();
    listing->entries.push_back(MakeEntry(".", FILE_ATTRIBUTE_DIRECTORY));
    listing->entries.push_back(MakeEntry("..", FILE_ATTRIBUTE_DIRECTORY));
    for (const SystemFiles::ListedEntry& entry : found) {
        // cFileName must keep its terminating zero, so a name of 260 bytes or more would be cut
        // short and is skipped.
        if (entry.name.size() >= sizeof data->cFileName) continue;  // too long to list
        listing->entries.push_back(MakeEntry(entry.name.c_str(), entry.attributes));
    }
    // The system's order depends on the file system; sorted names make the search repeatable.
    std::sort(listing->entries.begin() + 2, listing->entries.end(),
              [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
                  return std::strcmp(a.cFileName, b.cFileName) < 0;
              });
    *data = listing->entries[0];
    listing->next = 1;
    return listing;
}

BOOL FindNextFileA(HANDLE listing, WIN32_FIND_DATAA* data) {
    // After the last entry this returns 0, but the listing stays allocated until FindClose.
    if (listing == nullptr || data == nullptr || listing->next >= listing->entries.size()) return 0;
    *data = listing->entries[listing->next++];
    return 1;
}

BOOL FindClose(HANDLE listing) {
    delete listing;
    // Returns false only for a null handle; deleting null does nothing.
    return listing != nullptr;
}

int MakeFolders(const std::string& path) {
    if (path.empty()) return ENOENT;
    std::error_code error;
    const std::filesystem::path folder = SystemPath(path);
    std::filesystem::create_directories(folder, error);
    // A folder there already is no fault; anything else at its name is.
    if (std::filesystem::is_directory(std::filesystem::status(folder, error))) return 0;
    if (!error) return ENOTDIR;
    // An error that carries a value of 0 is reported as EIO, so failure never returns 0.
    return error.value() != 0 ? error.value() : EIO;
}
