// trazo-robot's options, read as trazo reads its own: long options, "--name VALUE" or
// "--name=VALUE", "--" ends them; a number where a number belongs.
#pragma once

#include <string>

namespace robot {

struct RunOptions {
    bool help = false;
    bool version = false;
    long long levels = 50;    // the run ends when this many levels are completed
    unsigned long seed = 1;   // the random numbers' seed
    long long stall = 40000;  // a level not won in this many frames is given up
    long long games = -1;     // the run ends when this many games have ended; -1: no bound
    int from = 1;             // the level number every game begins at
    std::string data;         // the data folder, or "" for the current one
    std::string record;       // the folder every game played is kept in, or "" for none
};

// The options read into options; otherwise false and a one-line message (without the program's
// name) in fault.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions* options, std::string* fault);
// The usage in a line, and where to learn more: after a fault in the options.
std::string RunShortUsage();
// The usage text that --help prints.
std::string RunUsageText();

}  // namespace robot
