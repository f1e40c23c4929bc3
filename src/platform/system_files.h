// What each system gives the shared file code (files.cpp): the few steps of writing a new file
// and of listing a folder that differ between POSIX (platform/posix) and Windows.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace SystemFiles {

// A new, empty file of a temporary name nobody guesses beforehand, in folder, created exclusively
// and never through a link: 0 with its name and the open stream, EEXIST when that name was taken,
// otherwise the error (and nothing is left behind).
int CreateTemporary(const std::string& folder, std::string* temporary, FILE** file);
// Fills the open file and makes sure its bytes are on the disk; closes it either way. 0 or the
// first error.
int FillAndClose(FILE* file, const std::function<bool(FILE*)>& write);
// The temporary under the name, never replacing what is there: 0, EEXIST, or another error.
// *moved tells that the temporary's own name is gone (it was renamed, not linked).
int GiveName(const std::string& temporary, const std::string& name, bool* moved);
void Remove(const std::string& path);

struct ListedEntry {
    std::string name;
    DWORD attributes;  // FILE_ATTRIBUTE_DIRECTORY, _NORMAL, _REPARSE_POINT
};
// The entries of the folder on disk (path "" is the current folder), "." and ".." left out, in
// the system's order; false when it cannot be listed.
bool ListFolder(const std::string& path, std::vector<ListedEntry>* entries);

}  // namespace SystemFiles

// The shared part of WriteNewFile: the temporary in folder, then the first free name of first,
// name(1), name(2), ... until name gives "".
int WriteNewFileIn(const std::string& folder, const std::string& first,
                   const std::function<std::string(int)>& name,
                   const std::function<bool(FILE*)>& write, std::string* written);
