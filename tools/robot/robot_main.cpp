// trazo-robot: the automatic player's long run. It plays game after game on the headless back
// end with the game's archives in the current folder (or --data), until the given number of
// levels is completed, checks the field after every frame, and prints what happened.
//
//   trazo-robot [--levels N] [--seed S] [--stall FRAMES] [--data FOLDER] [--from LEVEL]
//               [--record FOLDER] [--games N]
//
// The options are read as trazo reads its own (robot_options.h); --help tells them all.
// --from starts every game at a later level number (as if the ones before were won), to look at
// later levels quickly. --record keeps every game played in FOLDER (game.trz, game-2.trz, ...),
// so that a fault found in a long run can be played again exactly with `trazo --replay`.
// --games ends the run when that many games have ended, whatever the levels: a level the robot
// cannot win still ends in a lost game, not in a run that never stops.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/playfield.h"
#include "game/score.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "robot/robot_game.h"
#include "robot/robot_options.h"
#include "screens/recorded_game.h"

namespace {

// Ctrl+C or SIGTERM ends the run after the frame in hand, with its figures printed.
volatile std::sig_atomic_t Stopped = 0;
void Stop(int) { Stopped = 1; }

void Print(const robot::Figures& f, const robot::Robot::Tally& t, double seconds) {
    std::printf("games %lld, levels completed %lld, highest level %d\n",
                static_cast<long long>(f.games), static_cast<long long>(f.levelsCompleted),
                f.highestLevel);
    std::printf("frames %lld, player steps %lld, captures %lld, largest capture %d pixels\n",
                static_cast<long long>(f.frames), static_cast<long long>(f.steps),
                static_cast<long long>(f.captures), f.largestCapture);
    std::printf("lives lost %lld, extra lives %lld, levels given up %lld\n",
                static_cast<long long>(f.livesLost), static_cast<long long>(f.extraLives),
                static_cast<long long>(f.stalledLevels));
    std::printf("seeds dropped by full fill stacks %lld (in %lld frames)\n",
                static_cast<long long>(f.droppedSeeds), static_cast<long long>(f.framesWithDrops));
    std::printf(
        "frames after a capture with claimed ground beside open ground %lld, beside a "
        "snake %lld, beside a bouncer or drifter %lld\n",
        static_cast<long long>(f.unlinedFrames), static_cast<long long>(f.besideSnakeFrames),
        static_cast<long long>(f.besideBouncerFrames));
    std::printf("robot: %lld excursions, %lld retreats, %lld steps waited\n",
                static_cast<long long>(t.plans), static_cast<long long>(t.retreats),
                static_cast<long long>(t.waits));
    std::printf("screens compared %lld, differing %lld, %.1f us per comparison\n",
                static_cast<long long>(f.screenChecks), static_cast<long long>(f.screenDiffers),
                f.screenChecks > 0 ? static_cast<double>(f.screenCheckNanos) / 1e3 /
                                         static_cast<double>(f.screenChecks)
                                   : 0.0);
    const double checks = static_cast<double>(f.screenCheckNanos) / 1e9;
    std::printf("wall time %.1f s, %.1f us per frame (%.1f us without the screen check)\n", seconds,
                f.frames > 0 ? seconds * 1e6 / static_cast<double>(f.frames) : 0.0,
                f.frames > 0 ? (seconds - checks) * 1e6 / static_cast<double>(f.frames) : 0.0);
}

// The game in progress is recorded as far as it went, and where the recordings are is told.
void KeepGameInHand(bool played = true) {
    if (played) RecordProgramEnd();
    if (!LastRecordingWritten().empty())
        std::printf("last game recorded in %s\n", LastRecordingWritten().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    robot::RunOptions options;
    std::string fault;
    if (!robot::ParseRunOptions(argc, argv, &options, &fault)) {
        std::fprintf(stderr, "trazo-robot: %s\n%s", fault.c_str(), robot::RunShortUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(robot::RunUsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("trazo-robot %s\n", TRAZO_VERSION);
        return 0;
    }
    const long long levels = options.levels;
    const long long games = options.games;
    const std::string& data = options.data;
    const std::string& record = options.record;
    if (!record.empty()) {
        // Named before the data folder becomes the current one, so that a relative name means
        // what it meant where the robot was started.
        std::error_code error;
        std::filesystem::create_directories(record, error);
        if (!std::filesystem::is_directory(record)) {
            std::fprintf(stderr, "trazo-robot: cannot make the folder %s\n", record.c_str());
            return 2;
        }
        const std::string first = (std::filesystem::absolute(record) / "game.trz").string();
        const std::string fault = RecordingPlaceFault(first);
        if (!fault.empty()) {
            std::fprintf(stderr, "trazo-robot: cannot record games: %s\n", fault.c_str());
            return 2;
        }
        RecordGamesTo(first);
    }
    if (!data.empty()) std::filesystem::current_path(data);
    Headless::Reset();
    HeadlessAudio::Reset();
    const auto begin = std::chrono::steady_clock::now();
    robot::RobotGame game(static_cast<uint32_t>(options.seed));
    game.SetStallFrames(options.stall);
    game.SetFirstLevel(options.from);
    int64_t reported = 0;
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    bool gamesDone = false;
    while (game.Counts().levelsCompleted < levels && !Stopped) {
        game.Frame();
        // The game after the last one has only just begun: it has played nothing to keep.
        if (games > 0 && game.Counts().games > games) {
            gamesDone = true;
            break;
        }
        if (!game.Violation().empty()) {
            std::fprintf(stderr, "broken: %s\n", game.Violation().c_str());
            KeepGameInHand();
            Print(game.Counts(), game.Player().Counts(),
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            return 1;
        }
        if (game.Counts().levelsCompleted != reported) {
            reported = game.Counts().levelsCompleted;
            std::printf("level %lld done (game %lld, frames %lld)\n",
                        static_cast<long long>(reported),
                        static_cast<long long>(game.Counts().games),
                        static_cast<long long>(game.Counts().frames));
            std::fflush(stdout);
        }
        if (game.Counts().frames % 50000 == 0) {
            std::printf("  frame %lld: level %d, %d %% claimed, lives %d, score %d\n",
                        static_cast<long long>(game.Counts().frames), LevelIndex + 1,
                        ClaimedPercent(), Lives, Score);
            std::fflush(stdout);
        }
    }
    KeepGameInHand(!gamesDone);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    Print(game.Counts(), game.Player().Counts(), seconds);
    if (RecordingWriteFailed()) {
        std::fprintf(stderr, "trazo-robot: a game could not be recorded (said above)\n");
        return 1;
    }
    return 0;
}
