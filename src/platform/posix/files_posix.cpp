#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/auxv.h>
#endif
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/system_files.h"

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

std::string FolderOf(const std::string& path) {
    const size_t start = FileNameStart(path);
    if (start == 0) return ".";
    return start == 1 ? "/" : path.substr(0, start - 1);
}

// The descriptor of a new file as a stream; closed when it cannot be.
FILE* StreamOf(int descriptor, int* error) {
    FILE* file = ::fdopen(descriptor, "wb");
    if (file == nullptr) {
        *error = errno;
        ::close(descriptor);
    }
    return file;
}

}  // namespace

// A write beyond the file size limit (ulimit -f) is refused with SIGXFSZ, which ends the program
// unless it is blocked: then the write fails with EFBIG like one to a full disk. The signal is
// blocked while the file is written, and one it raised meanwhile is taken away before the old
// mask returns, so that the program goes on and says what failed.
int SystemFiles::FillAndClose(FILE* file, const std::function<bool(FILE*)>& write) {
#ifndef __EMSCRIPTEN__
    sigset_t limit, previous, pending;
    sigemptyset(&limit);
    sigaddset(&limit, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &limit, &previous);
    sigpending(&pending);
    const bool pendingBefore = sigismember(&pending, SIGXFSZ) == 1;
#endif
    errno = 0;
    int error = write(file) ? 0 : (errno != 0 ? errno : EIO);
    if (std::fflush(file) != 0 && error == 0) error = errno;
    if (std::ferror(file) != 0 && error == 0) error = EIO;
    if (::fsync(::fileno(file)) != 0 && error == 0 && errno != EINVAL) error = errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
#ifndef __EMSCRIPTEN__
    sigpending(&pending);
    if (!pendingBefore && sigismember(&pending, SIGXFSZ) == 1) {
        const timespec none{};
        const int saved = errno;
        while (sigtimedwait(&limit, nullptr, &none) < 0 && errno == EINTR) {
        }
        errno = saved;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
#endif
    return error;
}

#ifdef __EMSCRIPTEN__
// The page's file system lives in memory and has one writer, the program: WriteNewFile writes
// each file under its own name at once, never through a temporary.
int SystemFiles::CreateTemporary(const std::string&, std::string*, FILE**) { return ENOSYS; }
int SystemFiles::GiveName(const std::string&, const std::string&, bool*) { return ENOSYS; }
#else
namespace {

// A name nobody guesses beforehand, so that another user cannot set a trap at it; the exclusive
// create makes it safe in any case.
std::string TemporaryName(const std::string& folder) {
    static uint64_t count = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
                   (static_cast<uint64_t>(::getpid()) << 40) ^ (++count * 0x9E3779B97F4A7C15ull);
    mix ^= mix >> 29;
    mix *= 0xBF58476D1CE4E5B9ull;
    mix ^= mix >> 32;
    char text[32];
    std::snprintf(text, sizeof text, "/.trazo-%012llx.part",
                  static_cast<unsigned long long>(mix & 0xFFFFFFFFFFFFull));
    return folder + text;
}

}  // namespace

int SystemFiles::CreateTemporary(const std::string& folder, std::string* temporary, FILE** file) {
    *temporary = TemporaryName(folder);
    const int descriptor =
        ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) return errno;
    int error = 0;
    *file = StreamOf(descriptor, &error);
    if (*file == nullptr) ::unlink(temporary->c_str());
    return error;
}

int SystemFiles::GiveName(const std::string& temporary, const std::string& name, bool* moved) {
    *moved = false;
    if (::link(temporary.c_str(), name.c_str()) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    // A file system without hard links may still rename without replacing.
    const int linkError = errno;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
        *moved = true;
        return 0;
    }
    return errno == EINVAL || errno == ENOSYS ? linkError : errno;
}
#endif

int WriteNewFile(const std::function<std::string(int)>& name,
                 const std::function<bool(FILE*)>& write, std::string* written) {
    if (written != nullptr) written->clear();
    std::string first = name(0);
    if (first.empty()) return EINVAL;
#ifdef __EMSCRIPTEN__
    // The page's file system lives in memory and has one writer, the program; it offers every file
    // the program closes, so the file is written under its own name at once.
    for (int i = 0; !first.empty(); first = name(++i)) {
        const int descriptor = ::open(first.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        int error = 0;
        FILE* file = StreamOf(descriptor, &error);
        if (file != nullptr) error = SystemFiles::FillAndClose(file, write);
        if (error != 0) {
            ::unlink(first.c_str());
            return error;
        }
        if (written != nullptr) *written = first;
        return 0;
    }
    return EEXIST;
#else
    return WriteNewFileIn(FolderOf(first), first, name, write, written);
#endif
}

int CheckNewFilePlace(const std::string& path) {
    if (path.empty()) return ENOENT;
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return EISDIR;
        // Only a regular file is an earlier game: the next name is taken beside it.
        if (!S_ISREG(info.st_mode)) return EEXIST;
    }
    const std::string folder = FolderOf(path);
    if (::stat(folder.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
#ifdef __EMSCRIPTEN__
    return 0;
#else
    // Tried for real: permissions, a read-only mount, a folder like /proc all show here.
    const std::string probe = TemporaryName(folder);
    const int descriptor =
        ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) return errno;
    ::close(descriptor);
    ::unlink(probe.c_str());
    return 0;
#endif
}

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

std::filesystem::path SystemPath(const std::string& path) { return path; }

std::string PathText(const std::filesystem::path& path) { return path.string(); }

std::string ProgramFolder() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (error) {
        // Without /proc: the path the program was started by, from the folder it was started in
        // (the program asks before it changes folders, if it ever does).
        const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
        char resolved[PATH_MAX];
        if (started == nullptr || ::realpath(started, resolved) == nullptr) return {};
        program = resolved;
        error.clear();
    }
#endif
    return error ? std::string() : program.parent_path().string();
}

void SystemFiles::Remove(const std::string& path) { ::unlink(path.c_str()); }

bool SystemFiles::ListFolder(const std::string& path, std::vector<ListedEntry>* entries) {
    const std::string folder = path.empty() ? "." : path;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        entries->push_back({entry->d_name, AttributesOf(folder + "/" + entry->d_name)});
    }
    closedir(dir);
    return true;
}

PathRules SystemPathRules() { return PathRules::Posix; }

bool ListFolderNames(const std::string& folder, size_t limit, std::vector<std::string>* names) {
    names->clear();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return false;
    while (names->size() < limit) {
        const dirent* entry = readdir(dir);
        if (entry == nullptr) break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names->push_back(entry->d_name);
    }
    closedir(dir);
    return true;
}

int ReadFileEnds(const std::string& path, size_t headSize, size_t tailSize,
                 std::vector<uint8_t>* head, std::vector<uint8_t>* tail, uint64_t* size) {
    head->clear();
    tail->clear();
    *size = 0;
    // Not through a link, and a FIFO or device opened without waiting is let go unread.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return errno == ELOOP ? EINVAL : errno;
    struct stat info;
    int error = 0;
    if (::fstat(descriptor, &info) != 0) error = errno;
    if (error == 0 && !S_ISREG(info.st_mode)) error = EINVAL;
    auto readAt = [&](std::vector<uint8_t>* out, size_t count, off_t at) {
        out->resize(count);
        size_t done = 0;
        while (error == 0 && done < count) {
            const ssize_t got = ::pread(descriptor, out->data() + done, count - done,
                                        at + static_cast<off_t>(done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = errno;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        out->resize(done);
    };
    if (error == 0) {
        *size = static_cast<uint64_t>(info.st_size);
        const size_t fileSize = static_cast<size_t>(
            std::min<uint64_t>(*size, std::numeric_limits<size_t>::max()));
        readAt(head, std::min(headSize, fileSize), 0);
        const size_t tailCount = std::min(tailSize, fileSize);
        readAt(tail, tailCount, static_cast<off_t>(fileSize - tailCount));
    }
    ::close(descriptor);
    return error;
}

int RemoveRegularFile(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    // unlink never follows a link: whatever stands at the name now, only the name goes.
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

std::string BestGamesFolder() {
#ifdef __EMSCRIPTEN__
    // The page mounts its storage there before the program starts; a page that does not keeps no
    // games (a folder made in memory would be gone with the page).
    struct stat info;
    return ::stat("/best", &info) == 0 && S_ISDIR(info.st_mode) ? "/best" : "";
#else
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/trazo/best";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return std::string(home) + "/.local/share/trazo/best";
#endif
}
