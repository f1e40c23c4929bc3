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
// this one in a build folder, in ../lib/games/trazo when installed.
int RunVerifier(const std::string& file) {
    Recording recording;
    std::string fault;
    if (!ReadRecordingFile(file, &recording, &fault)) {
        std::fprintf(stderr, "trazo: %s\n", fault.c_str());
        return 2;
    }
    const std::string folder = ProgramFolder();
    const std::string data = DataFolder.empty() ? "." : DataFolder;
#ifdef _WIN32
    // On Windows it lies beside trazo.exe.
    if (!folder.empty()) {
        const int code = RunProgramAndWait({folder + "\\trazo-verify.exe", "--data", data, file});
        if (code >= 0) return code;
    }
#else
    for (const char* relative : {"/trazo-verify", "/../lib/games/trazo/trazo-verify"}) {
        const std::string helper = folder + relative;
        if (folder.empty() || ::access(helper.c_str(), X_OK) != 0) continue;
        const char* arguments[] = {helper.c_str(), "--data", data.c_str(), file.c_str(), nullptr};
        ::execv(helper.c_str(), const_cast<char* const*>(arguments));
    }
#endif
    std::fprintf(stderr, "trazo: cannot run trazo-verify, the checker installed with trazo\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Windows hands over the arguments in UTF-16: taken from there as UTF-8, not in the code page.
    std::vector<std::string> arguments = StartWindowsProgram();
    std::vector<char*> utf8;
    for (std::string& argument : arguments) utf8.push_back(argument.data());
    utf8.push_back(nullptr);
    if (!arguments.empty()) {
        argc = static_cast<int>(arguments.size());
        argv = utf8.data();
    }
#endif
    CommandLine options;
    std::string fault;
    if (!ParseCommandLine(argc, argv, &options, &fault)) {
        std::fprintf(stderr, "trazo: %s\n%s", fault.c_str(), ShortUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("trazo %s\n", TRAZO_VERSION);
        return 0;
    }
    if (!options.data.empty()) {
        if (!HoldsGameData(options.data)) {
            std::fprintf(stderr, "trazo: %s holds none of the game's archives or data files\n",
                         options.data.c_str());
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
        ReplayGame(recording);
    }
#ifdef _WIN32
    if (!options.record.empty()) RecordGamesTo(PlaceForRecordings(options.record));
#else
    if (!options.record.empty()) RecordGamesTo(options.record);
#endif
    StartInWindow = options.window;
    return RunWinMain(WinMain);
}
