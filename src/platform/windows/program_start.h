// What a program of the game does differently when it starts on Windows: trazo.exe is a windowed
// program, which has no console of its own, and Windows hands programs their arguments in UTF-16.
#pragma once

#include <string>
#include <vector>

// Borrows the console the program was started from (for --help, --version, --verify and error
// messages) and gives the program's arguments as UTF-8, the first one the program's own path.
std::vector<std::string> StartWindowsProgram();
// Runs a program (arguments[0]) with the others as its arguments, waits for it and gives its exit
// code; -1 when it cannot be started.
int RunProgramAndWait(const std::vector<std::string>& arguments);
// Where a recording given as path is written: as given, unless it is a relative path and the
// current folder takes no new files (a program started in its folder under Program Files); then
// below the user's Documents folder, which it says on the standard error.
std::string PlaceForRecordings(const std::string& path);
