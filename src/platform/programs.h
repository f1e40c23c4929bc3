// The game's programs among the system's: finding the programs installed with this one and
// starting them, and where recordings named on the command line go.
#pragma once

#include <string>
#include <vector>

// The program of that name installed with this one (trazo-verify): beside it, as in a build
// folder and on Windows (with ".exe"), or in ../lib/games/trazo as the Linux package installs it.
// "" when none is found.
std::string HelperProgram(const std::string& name);
// Runs arguments[0] with the others as its arguments in this program's stead, so that its output
// and its exit status are this program's: on POSIX systems it replaces this program and returns
// only when it cannot be started; on Windows it is started, waited for, and its exit code
// returned. -1 when it cannot be started.
int RunInstead(const std::vector<std::string>& arguments);
// Runs arguments[0] with the others as its arguments and waits for it: its exit code, or -1 when
// it cannot be started or does not exit by itself. Its output is sent nowhere (on Windows it
// shares this program's console).
int RunQuietlyAndWait(const std::vector<std::string>& arguments);
// Where a recording named path on the command line is written: as given, except on Windows for a
// relative path when the current folder takes no new files (a program started in its folder under
// Program Files): then below the user's Documents folder, which it says on the standard error.
std::string PlaceForRecordings(const std::string& path);
