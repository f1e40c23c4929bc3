/*
 * Turns trazo-robot's command line into RunOptions and supplies its two usage texts.
 * ParseRunOptions lets ParseLongOptions split the arguments against the table of known names, then
 * reads each given option in turn into a copy of the defaults, reading numbers with ReadNumber.
 * Only when every value reads does the copy reach the caller, so a fault leaves the caller's
 * options as they were.
 */
#include "robot/robot_options.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "app/command_line.h"
#include "game/recording_format.h"

namespace robot {

namespace {

// The whole of text as a number of type T; false for anything else (a sign where T has none, a
// space, a number too large).
template <typename T>
bool ReadNumber(const std::string& text, T* number) {
    const char* end = text.data() + text.size();
    // from_chars skips no leading space, takes no '+', and stops at the first character it cannot
    // use: "12x" stops after "12", so comparing stop with end refuses it.
    const auto [stop, error] = std::from_chars(text.data(), end, *number);
    return error == std::errc() && stop == end;
}

}  // namespace

bool ParseRunOptions(int argc, const char* const* argv, RunOptions* options, std::string* fault) {
    // The second field says whether the option takes a value.
    static const OptionName Options[] = {
        {"levels", true}, {"seed", true},  {"stall", true}, {"data", true},     {"from", true},
        {"record", true}, {"games", true}, {"help", false}, {"version", false},
    };
    std::vector<GivenOption> given;
    if (!ParseLongOptions(argc, argv, Options, &given, fault)) return false;
    // Starts from RunOptions' defaults; an option given twice ends with its last value, as each
    // one overwrites its field.
    RunOptions result;
    for (const GivenOption& option : given) {
        const std::string& name = option.name;
        // Stays true for options that carry no number, so only a number that fails to read ends
        // the parse.
        bool number = true;
        long long from = 0, games = 0;
        if (name == "help") result.help = true;
        if (name == "version") result.version = true;
        if (name == "data") result.data = option.value;
        if (name == "record") result.record = option.value;
        if (name == "levels") number = ReadNumber(option.value, &result.levels);
        if (name == "seed") number = ReadNumber(option.value, &result.seed);
        if (name == "stall") number = ReadNumber(option.value, &result.stall);
        if (name == "from") {
            // Read into a long long rather than straight into the int, so that any level within
            // long long reads and is then clamped: --from 0 becomes 1, and anything past
            // MaxFirstLevelIndex + 1 becomes MaxFirstLevelIndex + 1.
            number = ReadNumber(option.value, &from);
            result.from = static_cast<int>(std::clamp<long long>(from, 1, MaxFirstLevelIndex + 1));
        }
        if (name == "games") {
            number = ReadNumber(option.value, &games);
            // --games 0 or a negative count becomes 1, so a given --games always sets a bound; -1,
            // no bound, comes only from the default.
            result.games = std::max(1LL, games);
        }
        if (!number) {
            *fault = "invalid argument '" + option.value + "' for '--" + name + "'";
            return false;
        }
    }
    *options = result;
    return true;
}

std::string RunShortUsage() {
    return "Usage: trazo-robot [--levels N] [--seed S] [--stall FRAMES] [--data DIR] [--from "
           "LEVEL]\n"
           "                   [--record DIR] [--games N]\n"
           "Try 'trazo-robot --help' for more information.\n";
}

std::string RunUsageText() {
    return "Usage: trazo-robot [OPTION]...\n"
           "Play game after game automatically on the headless back end with the game's data,\n"
           "check the field after every frame, and print what happened.\n"
           "\n"
           "  --levels N       end the run when N levels have been completed (default 50)\n"
           "  --seed S         seed the random numbers with S, a whole number (default 1)\n"
           "  --stall FRAMES   give up a level not won in FRAMES frames with Esc, which ends\n"
           "                   the game (default 40000)\n"
           "  --data DIR       read the game's data from DIR instead of the current folder\n"
           "  --from LEVEL     begin every game at level number LEVEL, as if the ones before\n"
           "                   were won (default 1)\n"
           "  --record DIR     keep every game played in DIR (made when missing) as game.trz,\n"
           "                   game-2.trz, ... to play again with 'trazo --replay'\n"
           "  --games N        end the run when N games have ended, whatever the levels\n"
           "      --help       show this help and exit\n"
           "      --version    show the version and exit\n"
           "\n"
           "Ctrl+C ends the run after the frame in hand, with its figures printed.\n"
           "Exit status: 0 when the run ended, 1 when the field broke a rule or a game could\n"
           "not be recorded, 2 for bad options or a folder where no game can be recorded.\n";
}

}  // namespace robot
