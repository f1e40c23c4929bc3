// Files by the game's names: "\" separates directories, and each component is matched without
// regard to case, as the game's data files always were. Also the directory listing of the tree
// search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

// The path on disk that the game's name stands for, below folder ("" for the current folder; the
// folder itself is used as it is, "\" and all): each component of the name that exists under
// another case is replaced by the existing name. A name that matches nothing comes back with "/"
// as its separator only, so that opening it fails as it should.
std::string ResolveGamePath(const char* name, const std::string& folder = {});
// The resolved path opened ("rb" or "wb"), when it is a regular file: a directory, FIFO or device
// of the name is not opened, and opening one never waits.
FILE* OpenGameFile(const char* name, const char* mode, const std::string& folder = {});
// A whole new file or none, never in place of another: write fills a temporary created exclusively
// in the folder of the names (never through a link, with the user's umask); it is flushed to disk
// and then given the first name that does not exist yet, name(0), name(1), ... until name gives
// "" (every name in that one folder), without replacing anything there and without following a
// link of the name. Returns 0 with the name given in *written; otherwise the error (EEXIST when
// every name was taken, ENOSPC for a full disk, ...) and nothing is left behind.
int WriteNewFile(const std::function<std::string(int)>& name,
                 const std::function<bool(FILE*)>& write, std::string* written);
// Whether a new file can be written beside path now, as WriteNewFile would: 0, or the error of
// creating a file in its folder (ENOENT for a missing folder, EACCES, EROFS, ...), or EISDIR /
// EEXIST when path itself is a folder / something else than a regular file.
int CheckNewFilePlace(const std::string& path);
// How a system's paths are split: on POSIX only "/" ends a folder; on Windows "\" and "/" do,
// and so does the ":" after a drive ("C:game.trz" is game.trz in C:'s current folder).
enum class PathRules { Posix, Windows };
// The rules of the system the program runs on.
PathRules SystemPathRules();
// Where the file name begins in path: after the last character that ends a folder, 0 for a bare
// name.
size_t FileNameStart(const std::string& path, PathRules rules = SystemPathRules());
// "" when the last part of path can be the name of a new file of its own, else what is wrong with
// it. On Windows a device's name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$,
// CONOUT$: in any case, with any extension, in any folder) is the device, never a file, and
// Windows drops a name's last dots and spaces, so a file named so would be another's. On POSIX
// every name is a file's.
std::string NewFileNameFault(const std::string& path, PathRules rules = SystemPathRules());
// A path of ours (UTF-8 on every system) as std::filesystem takes it, and one of its paths back:
// on Windows the code page of the C library plays no part.
std::filesystem::path SystemPath(const std::string& path);
std::string PathText(const std::filesystem::path& path);
// The names of a folder's entries ("." and ".." left out), at most limit of them, in the system's
// order; false when the folder cannot be listed.
bool ListFolderNames(const std::string& folder, size_t limit, std::vector<std::string>* names);
// Up to headSize bytes from the start of a regular file and up to tailSize from its end, with its
// size: only a regular file of that name is read (a link of the name is not followed, a FIFO or
// device is not opened, nothing waits), and never more than the two ends, however large the
// file. 0, or the error (EINVAL for something that is not a regular file).
int ReadFileEnds(const std::string& path, size_t headSize, size_t tailSize,
                 std::vector<uint8_t>* head, std::vector<uint8_t>* tail, uint64_t* size);
// Removes the file when it is a regular file (a link, folder, FIFO or device of the name stays);
// 0, or the error (EINVAL for something else than a regular file).
int RemoveRegularFile(const std::string& path);
// The folder made, with every missing folder above it; 0 when it is there, or the error (ENOTDIR
// when a file stands in the way, EACCES, EROFS, ...).
int MakeFolders(const std::string& path);
// Where the player's best games are kept: on Linux $XDG_DATA_HOME/trazo/best ($HOME/.local/share
// when XDG_DATA_HOME is not set or not absolute), on Windows %LOCALAPPDATA%\Trazo\best, in the
// page the folder /best of its file system when the page has mounted its storage there before the
// program starts. "" when the system names no such place (no home folder, no such mount).
std::string BestGamesFolder();
// The folder the running program was started from on disk (not the current folder), or "" when
// the system cannot tell.
std::string ProgramFolder();

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// A symbolic link (to a directory: with FILE_ATTRIBUTE_DIRECTORY as well).
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    char cFileName[260];
};

struct FindListing;
using HANDLE = FindListing*;
inline HANDLE const INVALID_HANDLE_VALUE = nullptr;

// Lists a directory; the pattern is a directory followed by "\*.*" (only that pattern is known).
// The entries "." and ".." come first, as they did.
// The pattern's directory lies below folder, as with ResolveGamePath.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data, const std::string& folder = {});
BOOL FindNextFileA(HANDLE listing, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE listing);
