// What a program of the game does differently when it starts on Windows: trazo.exe is a windowed
// program, which has no console of its own, and Windows hands programs their arguments in UTF-16.
#pragma once

#include <string>
#include <vector>

// Borrows the console the program was started from (for --help, --version, --verify and error
// messages) and points argc and argv at the program's arguments in UTF-8, not in the code page, so
// that a data folder or a recording in a folder named with any character is found. The arguments
// are kept for as long as the object lives; argc and argv stay as they were when Windows gives none.
class StartWindowsProgram {
public:
    StartWindowsProgram(int& argc, char**& argv);
    StartWindowsProgram(const StartWindowsProgram&) = delete;
    StartWindowsProgram& operator=(const StartWindowsProgram&) = delete;

private:
    std::vector<std::string> arguments_;
    std::vector<char*> pointers_;
};
