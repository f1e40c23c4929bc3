// The program's options, GNU style: long options, "--name VALUE" or "--name=VALUE", "--" ends them.
#pragma once

#include <span>
#include <string>
#include <vector>

// One long option a program knows: its name without the "--", and whether it takes a value.
struct OptionName {
    const char* name;
    bool takesValue;
};
// An option as given: its name, and its value ("" for a switch).
struct GivenOption {
    std::string name;
    std::string value;
};
// The options of a command line against the program's table, in the order given; otherwise false
// and a one-line message (without the program's name) in fault: an unknown option, a value
// missing or empty, a value given to a switch, an argument that is no option.
bool ParseLongOptions(int argc, const char* const* argv, std::span<const OptionName> known,
                      std::vector<GivenOption>* given, std::string* fault);

struct CommandLine {
    bool help = false;
    bool version = false;
    bool window = false;
    bool best = false;    // print the table of best games, each game checked
    bool noBest = false;  // keep no game in the table this run
    std::string data;    // the data folder, or "" for the usual lookup
    std::string record;  // the first recording's file
    std::string replay;
    std::string verify;
};

// The options read into options; otherwise false and a one-line message (without the program's
// name) in fault.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine* options, std::string* fault);
// The usage in a line, and where to learn more: after a fault in the options.
std::string ShortUsage();
// The usage text that --help prints.
std::string UsageText();
// The exit code once what was printed on the standard output has been written: a program whose
// answer could not be written (a full disk, a closed output) says so on the standard error and
// fails with 2 where it would have succeeded, as the system's own programs do.
int ExitAfterOutput(int code);
// Why the folder given with --data is no data folder, as the end of a sentence that begins with
// its name ("does not exist", "cannot be read (Permission denied)", ...); empty when it is one.
std::string DataFolderFault(const std::string& folder);
