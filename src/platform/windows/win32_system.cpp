// The calls into Windows itself behind platform/windows/win32_system.h. This file includes
// <windows.h> and none of the game's headers (see win32_system.h).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/windows/win32_system.h"

namespace win32 {

// Converts in two calls: the first, with no buffer, only measures and the second fills. The byte
// count is passed, so the result holds no closing null; an empty input or a failed measurement
// gives an empty string.
std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// The reverse of Widen, in the same two calls and with the same empty result on failure.
std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring WidePath(const std::string& utf8) {
    std::wstring wide = Widen(utf8);
    // Below the limit (with room for a name the caller adds) the path is Windows' to read as it is.
    if (wide.size() < MAX_PATH - 20) return wide;
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return wide;
    std::wstring full(length, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    // The first call counts the closing null and the second does not; a result not below the
    // buffer means the path grew between the calls.
    if (got == 0 || got >= length) return wide;
    full.resize(got);
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
    return L"\\\\?\\" + full;
}

// Reading opens only an existing file and lets others read, write and delete it meanwhile; writing
// creates a missing file and lets others only read. WritingNoLink opens a link itself rather than
// its target, so the check below can refuse it.
FILE* OpenRegularFile(const std::string& path, OpenFor purpose) {
    if (path.empty()) return nullptr;
    const bool reading = purpose == OpenFor::Reading;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL |
                        (purpose == OpenFor::WritingNoLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE file = CreateFileW(WidePath(path).c_str(), reading ? GENERIC_READ : GENERIC_WRITE,
                              FILE_SHARE_READ | (reading ? FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0),
                              nullptr, reading ? OPEN_EXISTING : OPEN_ALWAYS, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // Only a file on disk: no console, printer port, pipe or other device of the name.
    BY_HANDLE_FILE_INFORMATION info{};
    bool regular = GetFileType(file) == FILE_TYPE_DISK &&
                   GetFileInformationByHandle(file, &info) != 0 &&
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (regular && purpose == OpenFor::WritingNoLink &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        regular = false;
    // Emptied only once it is known to be a regular file.
    if (regular && !reading) regular = SetEndOfFile(file) != 0;
    if (!regular) {
        CloseHandle(file);
        return nullptr;
    }
    // From here the descriptor owns the handle and, once _fdopen succeeds, the stream owns the
    // descriptor, so each failure releases only what holds the handle at that point.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file),
                                           (reading ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(descriptor, reading ? "rb" : "wb");
    if (stream == nullptr) _close(descriptor);
    return stream;
}

namespace {

// Windows' error as the C library's errno value, for the messages the game prints.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE: return EINVAL;
        // Any code not listed above reads as EIO.
        default: return EIO;
    }
}

}  // namespace

// Returns 0 with *stream set, or an errno value with *stream null. Sharing mode 0 keeps every
// other opener out while the file is open; when the handle cannot become a stream, the file just
// created is deleted so no empty file of the name remains.
int CreateNewFile(const std::string& path, FILE** stream) {
    *stream = nullptr;
    if (path.empty()) return ENOENT;
    // CREATE_NEW fails on any existing name, a link of the name included: nothing is followed.
    HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        DeleteFileW(WidePath(path).c_str());
        return EMFILE;
    }
    *stream = _fdopen(descriptor, "wb");
    if (*stream == nullptr) {
        _close(descriptor);
        DeleteFileW(WidePath(path).c_str());
        return ENOMEM;
    }
    return 0;
}

// Both steps are needed in this order: fflush hands the C library's buffer to Windows, then
// FlushFileBuffers writes Windows' cache to the disk. The stream stays open.
int FlushToDisk(FILE* stream) {
    if (std::fflush(stream) != 0) return errno != 0 ? errno : EIO;
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (file == INVALID_HANDLE_VALUE || FlushFileBuffers(file) == 0)
        return ErrnoOf(GetLastError());
    return 0;
}

// MOVEFILE_WRITE_THROUGH returns only once the move is on disk; without MOVEFILE_COPY_ALLOWED a
// target on another drive fails too, reported as EIO.
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing name (a link of it too) makes it fail.
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0)
        return 0;
    return ErrnoOf(GetLastError());
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WidePath(path).c_str()) != 0; }

// The reparse bit is tested before the folder bit, so a link or junction to a folder is Other, not
// Folder. Any failure but a missing file or folder, access denied for one, gives Unknown.
PathKind KindOfPath(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::Missing
                                                                              : PathKind::Unknown;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return PathKind::Other;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::Folder;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return PathKind::Other;
    return PathKind::RegularFile;
}

// Entries come in the order Windows returns them, and FindExInfoBasic leaves out short names.
// False only when the search cannot start; an error part way simply ends the list.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) {
    entries->clear();
    const std::wstring pattern = WidePath((folder.empty() ? std::string(".") : folder) + "\\*");
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        entries->push_back({Narrow(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &data) != 0);
    FindClose(search);
    return true;
}

// When the buffer is too small GetModuleFileNameW returns its full size with the path cut short,
// so only a length below the size is complete. The buffer doubles from 260 over eight tries, up to
// 33280 units, before "" is returned.
std::string ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (int tries = 0; tries < 8; ++tries) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path);
        }
        path.resize(path.size() * 2);  // cut short: a longer path
    }
    return {};
}

std::string CurrentFolder() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return {};
    std::wstring path(length, L'\0');
    const DWORD got = GetCurrentDirectoryW(length, path.data());
    // A result not below length means the current folder changed and grew between the two calls.
    if (got == 0 || got >= length) return {};
    path.resize(got);
    return Narrow(path);
}

// The name carries the process id, so two running copies do not meet on it, and
// FILE_FLAG_DELETE_ON_CLOSE removes the file at CloseHandle. An empty folder stands for the
// current one.
bool FolderTakesNewFiles(const std::string& folder) {
    const std::wstring probe = WidePath((folder.empty() ? std::string(".") : folder) +
                                         "\\.trazo-" +
                                         std::to_string(GetCurrentProcessId()) + ".tmp");
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

namespace {

// CSIDL_FLAG_CREATE creates the folder when it does not exist yet; any failure gives "".
std::string ShellFolder(int which) {
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, which | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) !=
        S_OK)
        return {};
    return Narrow(path);
}

// True when the standard stream leads somewhere: a file, a pipe or a console.
bool Leads(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// An argument quoted for a command line as Windows programs split theirs.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');  // before the closing quote
    quoted.push_back(L'"');
    return quoted;
}

// A long path's short name ("C:\PROGRA~1\..."), where the file system keeps short names and it is
// shorter than 260 characters, else "": a program in a deep folder may be started only so.
std::wstring ShortPath(const std::wstring& path) {
    for (const std::wstring& asked : {path.substr(path.starts_with(L"\\\\?\\") ? 4 : 0), path}) {
        const DWORD length = GetShortPathNameW(asked.c_str(), nullptr, 0);
        if (length == 0) continue;
        std::wstring shortened(length, L'\0');
        const DWORD got = GetShortPathNameW(asked.c_str(), shortened.data(), length);
        if (got == 0 || got >= length) continue;
        shortened.resize(got);
        if (shortened.starts_with(L"\\\\?\\") && !shortened.starts_with(L"\\\\?\\UNC\\"))
            shortened.erase(0, 4);
        if (shortened.size() < MAX_PATH) return shortened;
    }
    return {};
}

}  // namespace

std::string PicturesFolder() { return ShellFolder(CSIDL_MYPICTURES); }
std::string DocumentsFolder() { return ShellFolder(CSIDL_PERSONAL); }

// The LOCALAPPDATA variable wins when set and not empty; the shell's folder is the fallback.
std::string LocalAppDataFolder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local != nullptr && local[0] != 0) return Narrow(local);
    return ShellFolder(CSIDL_LOCAL_APPDATA);
}

// A LANGID whose low ten bits are the primary language the caller compares.
uint16_t DisplayLanguage() { return GetUserDefaultUILanguage(); }

// Split as Windows programs split their command line, the program's own name first; the array is
// one block, freed with LocalFree. An empty vector when splitting fails, and the constructor then
// keeps argc and argv.
std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

// Only a stream that leads nowhere is reopened on the parent's console, so a redirection to a file
// or pipe is kept. With no parent console AttachConsole fails and nothing changes; the reopened
// streams are unbuffered so each message shows at once.
void UseParentConsole() {
    const bool output = Leads(STD_OUTPUT_HANDLE) && _fileno(stdout) >= 0;
    const bool error = Leads(STD_ERROR_HANDLE) && _fileno(stderr) >= 0;
    if (output && error) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!output && std::freopen("CONOUT$", "w", stdout) != nullptr) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!error && std::freopen("CONOUT$", "w", stderr) != nullptr) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

// Returns -1 for no arguments, a program file that does not exist, or a process that cannot start;
// else the child's exit code once it has ended. The first argument is both the program run and the
// command line's first word.
int RunAndWait(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return -1;
    const std::wstring program = WidePath(arguments[0]);
    if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) return -1;
    std::wstring commandLine;
    for (const std::string& argument : arguments) {
        if (!commandLine.empty()) commandLine.push_back(L' ');
        commandLine += Quoted(Widen(argument));
    }
    // It writes where this program writes; with no console here it gets none of its own either.
    std::fflush(stdout);
    std::fflush(stderr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    startup.hStdError = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
    // The child gets these handles only because they are marked inheritable and CreateProcessW is
    // asked to inherit (TRUE below).
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION process{};
    const DWORD creation = GetConsoleWindow() == nullptr ? CREATE_NO_WINDOW : 0;
    const auto start = [&](const std::wstring& path) {
        // data() rather than c_str(), because CreateProcessW may write into the command line
        // buffer.
        return !path.empty() && CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr,
                                               TRUE, creation, nullptr, nullptr, &startup,
                                               &process) != 0;
    };
    // A program in a folder of a long path may have to be started by its short name.
    if (!start(program) && (program.size() < MAX_PATH || !start(ShortPath(program)))) return -1;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    // Stays 1 if GetExitCodeProcess fails.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace win32
