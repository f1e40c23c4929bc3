// Files by the game's names: "\" separates directories, and each component is matched without
// regard to case, as the game's data files always were. Also the directory listing of the tree
// search.
#pragma once

#include <cstdio>
#include <string>

#include "platform/win_types.h"

// The path on disk that the game's name stands for, below folder ("" for the current folder; the
// folder itself is used as it is, "\" and all): each component of the name that exists under
// another case is replaced by the existing name. A name that matches nothing comes back with "/"
// as its separator only, so that opening it fails as it should.
std::string ResolveGamePath(const char* name, const std::string& folder = {});
// The resolved path opened ("rb" or "wb"), when it is a regular file: a directory, FIFO or device
// of the name is not opened, and opening one never waits.
FILE* OpenGameFile(const char* name, const char* mode, const std::string& folder = {});
// A file of exactly this name in the current folder, new or emptied, for writing; null when the
// name is a symbolic link (never followed) or anything but a regular file.
FILE* CreateDumpFile(const char* name);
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
