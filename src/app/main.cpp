// The trazo program: its options read, the data folder chosen, then the platform runs the game's
// entry point.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "archive/data_files.h"
#include "best/best_games.h"
#include "platform/files.h"
#include "platform/programs.h"
#include "platform/start_options.h"
#include "platform/win_api.h"
#include "screens/recorded_game.h"
#ifdef _WIN32
#include "platform/windows/program_start.h"
#endif

namespace {

// The check runs on the headless back end, which is linked into a program of its own: beside
// this one in a build folder, in ../lib/games/trazo when installed. The file is the checker's to
// read, once (a FIFO or /dev/stdin is read as it comes), and is named after "--" so that no name
// is taken for an option.
int RunVerifier(const std::string& file) {
    if (DataFolderMissing) {
        std::fprintf(stderr, "trazo: cannot verify %s: no data (looked in", file.c_str());
        for (const std::string& folder : FoldersLookedIn)
            std::fprintf(stderr, " %s", folder.c_str());
        std::fprintf(stderr, ")\n");
        return 2;
    }
    const std::string checker = HelperProgram("trazo-verify");
    const std::string data = DataFolder.empty() ? "." : DataFolder;
    if (!checker.empty()) {
        const int code = RunInstead({checker, "--data", data, "--", file});
        if (code >= 0) return code;
    }
    std::fprintf(stderr, "trazo: cannot run trazo-verify, the checker installed with trazo\n");
    return 2;
}

// The checker run on one file with its output left out: its exit code (0 the game ends as
// recorded, 1 it does not, 2 it cannot be read), or -1 when it cannot be run.
int RunCheckerQuietly(const std::string& file) {
    const std::string checker = HelperProgram("trazo-verify");
    if (checker.empty()) return -1;
    return RunQuietlyAndWait(
        {checker, "--data", DataFolder.empty() ? "." : DataFolder, "--", file});
}

// trazo --best: the table with each game's file, each checked. Exit 0 when every game ends as
// recorded, 1 when one does not or was changed, 2 when they cannot be checked.
int PrintBestGames() {
    const std::string& folder = BestGamesFolderInUse();
    if (folder.empty()) {
        std::fprintf(stderr, "trazo: no folder for the best games (no home folder)\n");
        return 2;
    }
    std::vector<BestGame> games;
    int error = 0;
    if (!ReadBestGames(folder, &games, &error) && error != ENOENT) {
        std::fprintf(stderr, "trazo: cannot read the best games in %s: %s\n", folder.c_str(),
                     std::strerror(error));
        return 2;
    }
    if (games.size() > static_cast<size_t>(BestGamesKept)) games.resize(BestGamesKept);
    if (games.empty()) {
        std::printf("No game is kept among the best games in %s yet.\n", folder.c_str());
        return ExitAfterOutput(0);
    }
    if (DataFolderMissing) {
        std::fprintf(stderr, "trazo: cannot check the best games: no data (looked in");
        for (const std::string& looked : FoldersLookedIn)
            std::fprintf(stderr, " %s", looked.c_str());
        std::fprintf(stderr, ")\n");
    }
    std::printf("The best games in %s:\n", folder.c_str());
    int code = 0;
    for (size_t i = 0; i < games.size(); ++i) {
        const BestGame& game = games[i];
        const RecordingFigures& f = game.header.figures;
        std::printf("%2zu. %10s points  level %-3d %3d %%  %s  %s\n", i + 1,
                    GroupedNumber(f.score, true).c_str(), static_cast<int>(f.level),
                    ClaimedShare(f.claimedPixels), BestGameEndedText(game.endedAt, true).c_str(),
                    game.path.c_str());
        // Read whole: a checksum that fails, or a score other than its name's, is a changed file.
        Recording whole;
        std::string fault;
        std::string verdict;
        if (!ReadRecordingFile(game.path, &whole, &fault)) {
            verdict = "CHANGED: " + fault;
            code = std::max(code, 1);
        } else if (whole.figures.score != game.namedScore) {
            // Formatted, not added up: a literal joined to a string is built from pieces that
            // split its words in the program's bytes.
            char said[96];
            std::snprintf(said, sizeof said, "CHANGED: its name says %s points",
                          GroupedNumber(game.namedScore, true).c_str());
            verdict = said;
            code = std::max(code, 1);
        } else if (DataFolderMissing) {
            verdict = "not checked: no data";
            code = 2;
        } else {
            const int checked = RunCheckerQuietly(game.path);
            if (checked == 0) {
                verdict = "verified: the replay ends as recorded";
            } else if (checked == 1) {
                verdict = "DOES NOT VERIFY: the replay ends otherwise";
                code = std::max(code, 1);
            } else {
                verdict = checked < 0 ? "not checked: cannot run trazo-verify"
                                      : "not checked: the checker cannot read it";
                code = 2;
            }
        }
        std::printf("    %s\n", verdict.c_str());
    }
    return ExitAfterOutput(code);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    const StartWindowsProgram windowsStart(argc, argv);
#endif
    CommandLine options;
    std::string fault;
    if (!ParseCommandLine(argc, argv, &options, &fault)) {
        std::fprintf(stderr, "trazo: %s\n%s", fault.c_str(), ShortUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return ExitAfterOutput(0);
    }
    if (options.version) {
        std::printf("trazo %s\n", TRAZO_VERSION);
        return ExitAfterOutput(0);
    }
    if (!options.data.empty()) {
        const std::string dataFault = DataFolderFault(options.data);
        if (!dataFault.empty()) {
            std::fprintf(stderr, "trazo: %s %s\n", options.data.c_str(), dataFault.c_str());
            return 2;
        }
        DataFolder = options.data;
    } else {
        ChooseDataFolder(ProgramFolder());
    }
    if (!options.verify.empty()) return RunVerifier(options.verify);
    // The robot and the tests choose no folder; a replay keeps nothing.
    UseBestGamesFolder(BestGamesFolder(), !options.noBest && options.replay.empty());
    if (options.best) return PrintBestGames();
    if (!options.replay.empty()) {
        Recording recording;
        if (!ReadRecordingFile(options.replay, &recording, &fault)) {
            std::fprintf(stderr, "trazo: %s\n", fault.c_str());
            return 2;
        }
        ReplayGame(recording, true);
    }
    if (!options.record.empty()) {
        const std::string record = PlaceForRecordings(options.record);
        // Found out now, not after the game was played.
        const std::string place = RecordingPlaceFault(record);
        if (!place.empty()) {
            std::fprintf(stderr, "trazo: cannot record games: %s\n", place.c_str());
            return 2;
        }
        RecordGamesTo(record);
    }
    StartInWindow = options.window;
    const int exitCode = RunWinMain(WinMain);
    // A game that could not be written was reported when it ended; the exit says so too.
    if (exitCode == 0 && RecordingWriteFailed()) return ExitRecordingNotWritten;
    return exitCode;
}
