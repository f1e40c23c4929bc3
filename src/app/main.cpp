// The trazo program: its options read, the data folder chosen, then the platform runs the game's
// entry point.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "archive/data_files.h"
#include "platform/files.h"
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
    const std::string folder = ProgramFolder();
    const std::string data = DataFolder.empty() ? "." : DataFolder;
#ifdef _WIN32
    // On Windows it lies beside trazo.exe.
    if (!folder.empty()) {
        const int code = RunProgramAndWait({folder + "\\trazo-verify.exe", "--data", data, "--", file});
        if (code >= 0) return code;
    }
#else
    for (const char* relative : {"/trazo-verify", "/../lib/games/trazo/trazo-verify"}) {
        const std::string helper = folder + relative;
        if (folder.empty() || ::access(helper.c_str(), X_OK) != 0) continue;
        const char* arguments[] = {helper.c_str(), "--data", data.c_str(), "--", file.c_str(),
                                   nullptr};
        ::execv(helper.c_str(), const_cast<char* const*>(arguments));
    }
#endif
    std::fprintf(stderr, "trazo: cannot run trazo-verify, the checker installed with trazo\n");
    return 2;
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
    if (!options.replay.empty()) {
        Recording recording;
        if (!ReadRecordingFile(options.replay, &recording, &fault)) {
            std::fprintf(stderr, "trazo: %s\n", fault.c_str());
            return 2;
        }
        ReplayGame(recording, true);
    }
    if (!options.record.empty()) {
#ifdef _WIN32
        const std::string record = PlaceForRecordings(options.record);
#else
        const std::string& record = options.record;
#endif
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
