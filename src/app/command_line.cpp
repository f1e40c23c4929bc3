/*
 * Turns the program's arguments into a CommandLine. ParseLongOptions checks each argument against
 * a table of names that says which take a value, and gives back name/value pairs in the order
 * given. ParseCommandLine then maps those pairs onto fields and refuses more than one game source.
 * The file also holds the usage texts, an exit helper that reports output which could not be
 * written, and a check that explains why a data folder cannot be used.
 */
#include "app/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "archive/data_files.h"
#include "platform/files.h"

// On success only *given is written; on failure only *fault is, and *given keeps what it held.
bool ParseLongOptions(int argc, const char* const* argv, std::span<const OptionName> known,
                      std::vector<GivenOption>* given, std::string* fault) {
    std::vector<GivenOption> result;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // "--" ends the options. Since no plain arguments are accepted, anything after it is
        // refused.
        if (argument == "--") {
            if (i + 1 < argc) {
                *fault = std::string("unexpected argument '") + argv[i + 1] + "'";
                return false;
            }
            break;
        }
        // Every argument that does not start with "--", including short forms such as "-h", is
        // refused.
        if (argument.rfind("--", 0) != 0) {
            *fault = "unexpected argument '" + argument + "'";
            return false;
        }
        const size_t equals = argument.find('=');
        const std::string name =
            argument.substr(2, equals == std::string::npos ? equals : equals - 2);
        const OptionName* option = nullptr;
        for (const OptionName& candidate : known)
            if (name == candidate.name) option = &candidate;
        if (option == nullptr) {
            *fault = "unrecognized option '--" + name + "'";
            return false;
        }
        if (!option->takesValue) {
            if (equals != std::string::npos) {
                *fault = "option '--" + name + "' doesn't allow an argument";
                return false;
            }
            result.push_back({name, ""});
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        }
        // An empty value is refused both as "--data=" and when the option is the last argument.
        if (value.empty()) {
            *fault = "option '--" + name + "' requires an argument";
            return false;
        }
        result.push_back({name, value});
    }
    *given = std::move(result);
    return true;
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* options, std::string* fault) {
    static const OptionName Options[] = {
        {"data", true},  {"record", true},   {"replay", true},  {"verify", true},
        {"help", false}, {"version", false}, {"window", false}, {"best", false},
        {"no-best", false},
    };
    std::vector<GivenOption> given;
    if (!ParseLongOptions(argc, argv, Options, &given, fault)) return false;
    CommandLine result;
    // A repeated option is applied again, so its last value wins.
    for (const GivenOption& option : given) {
        if (option.name == "help") result.help = true;
        if (option.name == "version") result.version = true;
        if (option.name == "window") result.window = true;
        if (option.name == "best") result.best = true;
        if (option.name == "no-best") result.noBest = true;
        if (option.name == "data") result.data = option.value;
        if (option.name == "record") result.record = option.value;
        if (option.name == "replay") result.replay = option.value;
        if (option.name == "verify") result.verify = option.value;
    }
    // One game source at a time: recording while a recording plays would only copy it.
    const int sources = !result.record.empty() + !result.replay.empty() + !result.verify.empty() +
                        result.best;
    // With --help or --version, conflicting sources are let through, because those two only print
    // and exit.
    if (sources > 1 && !result.help && !result.version) {
        *fault = "--record, --replay, --verify and --best exclude each other";
        return false;
    }
    *options = result;
    return true;
}

std::string ShortUsage() {
    return "Usage: trazo [--window] [--data DIR] [--no-best]\n"
           "             [--record FILE | --replay FILE | --verify FILE | --best]\n"
           "Try 'trazo --help' for more information.\n";
}

std::string UsageText() {
    return "Usage: trazo [OPTION]...\n"
           "Claim 75 % of the field with your trails, level after level.\n"
           "\n"
           "  --window         start in a window instead of full screen (Alt+Enter switches)\n"
           "  --data DIR       read the game's data from DIR instead of the usual places\n"
           "  --record FILE    write every game played to FILE (the next ones to FILE with\n"
           "                   -2, -3, ... added before its extension; a name that exists\n"
           "                   is passed over, never replaced)\n"
           "  --replay FILE    play the recorded game back on screen (Esc leaves, P pauses)\n"
           "  --verify FILE    replay the recorded game without a window as fast as possible\n"
           "                   and check that it ends as recorded: exit 0 when it does, 1 when\n"
           "                   not, 2 when the file cannot be read or no data is found\n"
           "  --best           print the ten best games kept, each with its file, and check\n"
           "                   each as --verify does: exit 0 when all end as recorded, 1\n"
           "                   when one does not or its file was changed, 2 when they\n"
           "                   cannot be checked\n"
           "  --no-best        keep no game among the best games in this run (F3 still\n"
           "                   shows them)\n"
           "      --help       show this help and exit\n"
           "      --version    show the version and exit\n"
           "\n"
           "Without --data the data is read from the current folder when it holds the game's\n"
           "archives, otherwise from the folder installed with the program.\n"
           "Every game that ends with points is recorded, and the ten best are kept in\n"
#ifdef _WIN32
           "%LOCALAPPDATA%\\Trazo\\best; F3 shows them.\n"
#else
           "$XDG_DATA_HOME/trazo/best (~/.local/share/trazo/best); F3 shows them.\n"
#endif
           "Exit status: 0 when all went well, 1 when a verified game differs, the game\n"
           "cannot start or a game could not be recorded, 2 for bad options, an unreadable\n"
           "recording or a place where no recording can be written.\n";
}

int ExitAfterOutput(int code) {
    // errno is cleared first, so that a value found after fflush comes from this write and not an
    // earlier call. When no errno is set, EIO is reported.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && std::ferror(stdout) == 0) return code;
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "trazo: cannot write the output: %s\n", std::strerror(error));
    // A failed write turns success into 2 but keeps any failing code that was already given.
    return code == 0 ? 2 : code;
}

// Returns an empty string when the folder can be used as the data folder, otherwise a short phrase
// saying why it cannot.
std::string DataFolderFault(const std::string& folder) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(SystemPath(folder), error);
    // A missing path is checked before the error code, so that it gets its own message rather than
    // the general read fault.
    if (status.type() == std::filesystem::file_type::not_found) return "does not exist";
    if (error) return "cannot be read (" + error.message() + ")";
    // std::filesystem::status follows symbolic links, so a link to a folder passes this test.
    if (status.type() != std::filesystem::file_type::directory) return "is not a folder";
        // A folder we may not list or enter would look empty: it is said to be unreadable instead.
#ifndef _WIN32
    if (::access(folder.c_str(), R_OK | X_OK) != 0)
        return std::string("cannot be read (") + std::strerror(errno) + ")";
#endif
    // The folder is the system's path, taken as it is ("\" and all); only the game's names are
    // translated below it.
    if (HoldsGameData(folder)) return {};
    return "holds none of the game's archives or data files";
}
