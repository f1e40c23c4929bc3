// trazo-robot's options: what each line of arguments asks for, and the message for each mistake.
#include "robot/robot_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The options in a line, every one of them.
std::string Described(const robot::RunOptions& o) {
    // Builds one line from every field in a fixed order, with "help " and "version " only when
    // set, so a single string compare checks the whole RunOptions at once.
    return std::string(o.help ? "help " : "") + (o.version ? "version " : "") +
           "levels=" + std::to_string(o.levels) + " seed=" + std::to_string(o.seed) +
           " stall=" + std::to_string(o.stall) + " games=" + std::to_string(o.games) +
           " from=" + std::to_string(o.from) + " data=" + o.data + " record=" + o.record;
}

}  // namespace

TEST(RobotOptionsTest, ReadsWhatTheArgumentsAskFor) {
    const char* const defaults = "levels=50 seed=1 stall=40000 games=-1 from=1 data= record=";
    // Each case gives the arguments after the program name, the exact fault text expected, and the
    // options expected; the cases with from 0, games 0 and from 20000 expect from 1, games 1 and
    // from 10000.
    const struct {
        std::vector<const char*> arguments;
        const char* fault;    // "" when the line is sound
        const char* options;  // null: the defaults
    } cases[] = {
        {{}, "", nullptr},
        {{"--help"}, "", "help levels=50 seed=1 stall=40000 games=-1 from=1 data= record="},
        {{"--version"}, "", "version levels=50 seed=1 stall=40000 games=-1 from=1 data= record="},
        {{"--levels", "3", "--seed=1765000000", "--stall", "40", "--data", "d", "--from", "90",
          "--record", "runs", "--games", "2"},
         "",
         "levels=3 seed=1765000000 stall=40 games=2 from=90 data=d record=runs"},
        {{"--from", "0", "--games", "0"},
         "",
         "levels=50 seed=1 stall=40000 games=1 from=1 data= record="},
        {{"--from=20000"}, "", "levels=50 seed=1 stall=40000 games=-1 from=10000 data= record="},
        {{"--levels", "1", "--"}, "", "levels=1 seed=1 stall=40000 games=-1 from=1 data= record="},
        {{"--bogus"}, "unrecognized option '--bogus'", nullptr},
        {{"--levels"}, "option '--levels' requires an argument", nullptr},
        {{"--record="}, "option '--record' requires an argument", nullptr},
        {{"--help=me"}, "option '--help' doesn't allow an argument", nullptr},
        {{"5"}, "unexpected argument '5'", nullptr},
        {{"--levels", "x"}, "invalid argument 'x' for '--levels'", nullptr},
        {{"--seed", "-1"}, "invalid argument '-1' for '--seed'", nullptr},
        {{"--stall=40k"}, "invalid argument '40k' for '--stall'", nullptr},
        {{"--games", " 2"}, "invalid argument ' 2' for '--games'", nullptr},
        {{"--from", "99999999999999999999"},
         "invalid argument '99999999999999999999' for '--from'",
         nullptr},
    };
    for (const auto& c : cases) {
        // The program name goes first, as argv[0], so the parser sees a whole command line.
        std::vector<const char*> argv{"trazo-robot"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        robot::RunOptions options;
        std::string fault;
        const bool sound =
            robot::ParseRunOptions(static_cast<int>(argv.size()), argv.data(), &options, &fault);
        // The first argument labels each failure so the failing case can be found; the empty case
        // reads "(none)".
        const std::string line = argv.size() > 1 ? argv[1] : "(none)";
        // A line must count as sound exactly when its case expects no fault.
        EXPECT_EQ(sound, c.fault[0] == '\0') << line;
        // On a sound line the fault must stay empty.
        EXPECT_EQ(fault, c.fault) << line;
        // Options are compared only after a sound parse; after a fault their contents are not
        // checked.
        if (sound) {
            // A null options entry in the table stands for the defaults line above.
            EXPECT_EQ(Described(options), c.options ? c.options : defaults) << line;
        }
    }
}
