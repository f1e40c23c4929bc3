// The calls into Windows itself that the platform's Windows parts make, under names of our own in
// the namespace win32. The platform's Win32-like names (platform/win_types.h, win_api.h, files.h:
// HWND, MSG, MessageBoxA, FindFirstFileA, ...) are the game's, not Windows': the real <windows.h>
// is included only by the files that implement this header (win32_*.cpp), and those include none
// of the game's headers, so the two sets of names never meet in one file. Paths are UTF-8 here and
// UTF-16 (the wide-character API) in Windows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace win32 {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
// A path as the wide-character calls take it, also beyond Windows' old limit of 260 characters:
// a long one made whole and given the "\\?\" prefix (a relative one's current folder included).
std::wstring WidePath(const std::string& utf8);

// How a file is opened: an existing one for reading; one kept or made for writing (emptied once it
// is known to be a regular file); or a new or existing file of exactly this name whose last part
// is never followed as a link (reparse point), for writing.
enum class OpenFor { Reading, Writing, WritingNoLink };
// The file as a C stream, when it is a regular file on disk: a directory, a device ("CON", "NUL",
// "COM1", ...), a pipe or, for WritingNoLink, a link of the name is not opened. Never waits.
FILE* OpenRegularFile(const std::string& path, OpenFor purpose);

// A new file of exactly this name, created exclusively (never an existing file, nor through a link
// of the name), as a C stream for writing; 0, or the error as an errno value (EEXIST, EACCES,
// ENOENT, ENOSPC, ...).
int CreateNewFile(const std::string& path, FILE** stream);
// The file's bytes written through to the disk (the stream flushed first); 0 or an errno value.
int FlushToDisk(FILE* stream);
// The file moved to a name that does not exist yet, never replacing one; 0, or EEXIST when the
// name is taken, or another errno value.
int MoveWithoutReplacing(const std::string& from, const std::string& to);
// Removes a file (never a folder); false when it could not.
bool RemoveFile(const std::string& path);
// What is at the path, without following a link of its last part.
enum class PathKind { Missing, RegularFile, Folder, Other, Unknown };
PathKind KindOfPath(const std::string& path);

struct FolderEntry {
    std::string name;
    bool directory;
};
// The folder's entries without "." and ".."; false when it cannot be listed.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries);

// The full path of the running program's file, "" when Windows cannot tell.
std::string ProgramPath();
// The current folder, "" when Windows cannot tell.
std::string CurrentFolder();
// True when a new file can be made in the folder (tried with a file of its own, removed again).
bool FolderTakesNewFiles(const std::string& folder);
// The user's Pictures and Documents folders, "" when the user has none.
std::string PicturesFolder();
std::string DocumentsFolder();
// The user's local application data: %LOCALAPPDATA% when it is set, else the shell's folder of
// it; "" when there is none.
std::string LocalAppDataFolder();

// The language of the user's Windows display (a LANGID: primary language in the low ten bits).
uint16_t DisplayLanguage();

// The program's arguments as UTF-8, from Windows' own wide command line.
std::vector<std::string> CommandLineArguments();
// A windowed program started from a console borrows that console for its standard output and
// error, where they lead nowhere (not redirected), so that --help and its kind still print there.
void UseParentConsole();
// Runs a program with these arguments (the program's path first), waits for it and gives its exit
// code; -1 when it cannot be started.
int RunAndWait(const std::vector<std::string>& arguments);

}  // namespace win32
