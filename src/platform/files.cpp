#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::vector<std::string> SplitComponents(const std::string& name) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

// A listed entry's attributes: a directory, a file, and a symbolic link marked as one.
DWORD AttributesOf(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return FILE_ATTRIBUTE_NORMAL;
    DWORD attributes = 0;
    if (S_ISLNK(info.st_mode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        if (::stat(path.c_str(), &info) != 0) return attributes | FILE_ATTRIBUTE_NORMAL;
    }
    return attributes | (S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
}

// The entry of the directory whose name equals the component without regard to case; an exact
// match wins over others.
std::string MatchComponent(const std::string& directory, const std::string& component) {
    const std::string exact = directory + "/" + component;
    struct stat info;
    if (stat(exact.c_str(), &info) == 0) return component;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return component;
    std::string found = component;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// The descriptor as a stream when it is a regular file (blocking again, as streams expect);
// closed otherwise.
FILE* KeepRegularFile(int descriptor, const char* mode) {
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    FILE* file = ::fdopen(descriptor, mode);
    if (file == nullptr) ::close(descriptor);
    return file;
}

}  // namespace

std::string ResolveGamePath(const char* name, const std::string& folder) {
    if (name == nullptr) return {};
    const std::vector<std::string> parts = SplitComponents(name);
    // The folder is a path of the system's, taken as it is: only the game's name is translated.
    std::string path = folder;  // empty: the current directory
    if (path.empty() && parts.size() > 1 && parts[0].empty()) path.push_back('/');
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        const std::string resolved =
            part == "." || part == ".." ? part : MatchComponent(path.empty() ? "." : path, part);
        if (path.empty())
            path = resolved;
        else if (path == "/")
            path += resolved;
        else
            path += "/" + resolved;
    }
    return path;
}

FILE* OpenGameFile(const char* name, const char* mode, const std::string& folder) {
    if (name == nullptr || *name == '\0' || mode == nullptr) return nullptr;
    const std::string path = ResolveGamePath(name, folder);
    if (path.empty()) return nullptr;
    const bool writing = std::strchr(mode, 'w') != nullptr;
    // Opened without waiting, so that a FIFO or a device of the name cannot hold the program up,
    // and kept only when it is a regular file: no directory, FIFO or device is a data file.
    const int flags = (writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    const int descriptor = ::open(path.c_str(), flags, 0666);
    if (descriptor < 0) return nullptr;
    return KeepRegularFile(descriptor, writing ? "wb" : "rb");
}

FILE* CreateDumpFile(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    // Exactly this name, in the current folder: no other case is matched, and a symbolic link of
    // the name is never followed, so that a dump cannot write into a file somewhere else.
    const int descriptor =
        ::open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    FILE* file = KeepRegularFile(descriptor, "wb");
    // Emptied only once it is known to be a regular file of our own name.
    if (file != nullptr && ::ftruncate(descriptor, 0) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

std::string ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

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
    directory = cut == std::string::npos ? "." : directory.substr(0, cut);
    const std::string path = ResolveGamePath(directory.c_str(), folder);
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (dir == nullptr) return INVALID_HANDLE_VALUE;
    auto* listing = new FindListing();
    listing->entries.push_back(MakeEntry(".", FILE_ATTRIBUTE_DIRECTORY));
    listing->entries.push_back(MakeEntry("..", FILE_ATTRIBUTE_DIRECTORY));
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (std::strlen(entry->d_name) >= sizeof data->cFileName) continue;  // too long to list
        listing->entries.push_back(
            MakeEntry(entry->d_name, AttributesOf((path.empty() ? "." : path) + "/" + entry->d_name)));
    }
    closedir(dir);
    // readdir's order depends on the file system; sorted names make the search repeatable.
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
