// trazo-verify: plays a recorded game again on the headless back end, with no window and no sound,
// as fast as the machine goes, prints what it ended with, and exits 0 when that equals the
// recording, 1 when not (saying what differs), 2 when the file cannot be read. `trazo --verify`
// runs it; it takes the data folder trazo chose.
//
//   trazo-verify [--data FOLDER] [--] FILE
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "archive/data_files.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "screens/recorded_game.h"
#include "verify/replay_check.h"
#ifdef _WIN32
#include "platform/windows/program_start.h"
#endif

namespace {

int Usage() {
    std::fprintf(stderr, "usage: trazo-verify [--data FOLDER] [--] FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    const StartWindowsProgram windowsStart(argc, argv);
#endif
    std::string file;
    bool dataGiven = false, named = false;
    for (int i = 1; i < argc; ++i) {
        if (!named && std::strcmp(argv[i], "--") == 0) {
            named = true;
        } else if (!named && std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            DataFolder = argv[++i];
            dataGiven = true;
        } else if (file.empty() && (named || argv[i][0] != '-')) {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (file.empty()) return Usage();
#ifdef __EMSCRIPTEN__
    // Under Node.js the program is trazo-verify.js, which Node names as the program's path; the
    // system's own idea of the program is Node itself.
    const std::string programFolder = std::filesystem::path(argv[0]).parent_path().string();
#else
    const std::string programFolder = ProgramFolder();
#endif
    if (!dataGiven) ChooseDataFolder(programFolder);
    // Without the game's data the game is not the one recorded: said as such, not as a difference.
    if (dataGiven ? !HoldsGameData(DataFolder) : DataFolderMissing) {
        std::fprintf(stderr, "trazo: cannot verify %s: no data in %s\n", file.c_str(),
                     dataGiven ? DataFolder.c_str() : "the folders looked in");
        return 2;
    }
    Recording recording;
    std::string fault;
    if (!ReadRecordingFile(file, &recording, &fault)) {
        std::fprintf(stderr, "trazo: %s\n", fault.c_str());
        return 2;
    }
    Headless::Reset();
    HeadlessAudio::Reset();
    const RecordingFigures recorded = recording.figures;
    const auto begin = std::chrono::steady_clock::now();
    const verify::Outcome outcome = verify::CheckRecording(std::move(recording));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("replayed: %s\n", verify::Describe(outcome.figures).c_str());
    std::printf("game time %.1f s, replayed in %.2f s\n", recorded.frames * 0.025, seconds);
    if (!outcome.same) {
        std::printf("recorded: %s\n", verify::Describe(recorded).c_str());
        std::fprintf(stderr, "trazo: %s differs from its recording: %s\n", file.c_str(),
                     outcome.differences.c_str());
        return ExitAfterOutput(1);
    }
    std::printf("%s: the replay ends as recorded\n", file.c_str());
    return ExitAfterOutput(0);
}
