// trazo-verify: plays a recorded game again on the headless back end, with no window and no sound,
// as fast as the machine goes, prints what it ended with, and exits 0 when that equals the
// recording, 1 when not (saying what differs), 2 when the file cannot be read, 3 when it was not
// verified within --max-seconds. `trazo --verify` runs it; it takes the data folder trazo chose.
//
// A recording may honestly claim hours of play at levels where every frame is dear: before such
// a check starts it says what the file claims and how long the check may take, a terminal sees
// its progress, and --max-seconds bounds the work spent on a file from a stranger.
//
//   trazo-verify [--data FOLDER] [--max-seconds N] [--] FILE
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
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
    std::fprintf(stderr, "usage: trazo-verify [--data FOLDER] [--max-seconds N] [--] FILE\n");
    return 2;
}

constexpr int ExitNotVerifiedInTime = 3;
// What a frame costs the check at most, at the dearest levels (every monster there is), on a
// machine of today's modest kind; and the cost from which a check says beforehand what it takes.
constexpr double SecondsPerFrameAtMost = 0.0017;
constexpr double SecondsWorthSaying = 30;
// A terminal sees the progress this often.
constexpr double SecondsBetweenProgress = 0.5;

// "2 h 5 min", "3 min 20 s", "12 s".
std::string Duration(double seconds) {
    const auto whole = static_cast<unsigned long long>(seconds + 0.5);
    char text[64];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%llu h %llu min", whole / 3600, whole / 60 % 60);
    else if (whole >= 60)
        std::snprintf(text, sizeof text, "%llu min %llu s", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%llu s", whole);
    return text;
}

// A whole number of seconds from 1 on; false for anything else.
bool ReadSeconds(const char* text, long* seconds) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1) return false;
    *seconds = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    const StartWindowsProgram windowsStart(argc, argv);
#endif
    std::string file;
    bool dataGiven = false, named = false;
    long maxSeconds = 0;  // 0: no bound
    for (int i = 1; i < argc; ++i) {
        if (!named && std::strcmp(argv[i], "--") == 0) {
            named = true;
        } else if (!named && std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            DataFolder = argv[++i];
            dataGiven = true;
        } else if (!named && std::strcmp(argv[i], "--max-seconds") == 0 && i + 1 < argc) {
            if (!ReadSeconds(argv[++i], &maxSeconds)) return Usage();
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
    // Damaged data would replay another game: said as such too.
    const std::vector<std::string> damaged = DamagedArchives();
    if (!damaged.empty()) {
        std::fprintf(stderr, "trazo: cannot verify %s: damaged data in %s: %s\n", file.c_str(),
                     DataFolder.empty() ? "." : DataFolder.c_str(), damaged.front().c_str());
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
    const double mayTake = recorded.frames * SecondsPerFrameAtMost;
    if (mayTake > SecondsWorthSaying)
        std::fprintf(stderr,
                     "trazo-verify: %s claims %u frames (%s of play) from level %d to level %d: "
                     "checking it may take up to %s\n",
                     file.c_str(), recorded.frames, Duration(recorded.frames * 0.025).c_str(),
                     recording.firstLevelIndex + (recording.firstLevelComplete != 0 ? 2 : 1),
                     recorded.level, Duration(mayTake).c_str());
#ifdef __EMSCRIPTEN__
    // Under Node.js every standard stream looks like a terminal to the program, redirected or not.
    const bool terminal = false;
#else
    const bool terminal = ::isatty(2) == 1;
#endif
    const auto begin = std::chrono::steady_clock::now();
    double lastShown = 0;
    bool progressShown = false;
    const auto progress = [&](uint32_t frames) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (maxSeconds > 0 && elapsed >= static_cast<double>(maxSeconds)) return false;
        if (terminal && elapsed - lastShown >= SecondsBetweenProgress) {
            lastShown = elapsed;
            progressShown = true;
            std::fprintf(stderr, "\rchecking %s: frame %u of %u (%u %%), %s", file.c_str(), frames,
                         recorded.frames,
                         recorded.frames == 0 ? 100u
                                              : static_cast<unsigned>(uint64_t{frames} * 100 /
                                                                      recorded.frames),
                         Duration(elapsed).c_str());
        }
        return true;
    };
    const verify::Outcome outcome = verify::CheckRecording(std::move(recording), progress);
    if (progressShown) std::fprintf(stderr, "\r\033[K");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (outcome.stopped) {
        std::fprintf(stderr, "trazo: %s not verified within %ld s (frame %u of %u)\n",
                     file.c_str(), maxSeconds, outcome.figures.frames, recorded.frames);
        return ExitAfterOutput(ExitNotVerifiedInTime);
    }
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
