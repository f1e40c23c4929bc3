// What the real program costs while its screen stands still: it is started in a window, taken
// with xdotool from screen to screen (the title, the menu, the credits after their reveal, a game
// at level 1 for comparison, the pause, the game-over screen, the title again and its help box,
// a box of its own process), and on each one
// measured for a few seconds from the outside: the processor time of all its threads (from their
// schedstat, in nanoseconds) as a share of one core, and their wake-ups a second (voluntary and
// involuntary context switches from their status), the main thread's on their own.
//
//   xvfb-run -a -s "-screen 0 1280x960x24" build/bench/still_screens [SECONDS] [PROGRAM]
//
// PROGRAM defaults to the build's trazo; its data is the build's data folder.
#include <dirent.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef TRAZO_DATA_DIR
#define TRAZO_DATA_DIR "data"
#endif
#ifndef TRAZO_PROGRAM
#define TRAZO_PROGRAM "trazo"
#endif

namespace {

struct Sample {
    double seconds = 0;       // processor time of every thread
    long long switches = 0;   // every thread's context switches
    long long mainSwitches = 0;
};

long long SwitchesOf(const std::string& statusPath) {
    std::ifstream status(statusPath);
    std::string line;
    long long total = 0;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::atoll(line.substr(line.find(':') + 1).c_str());
    }
    return total;
}

Sample Take(pid_t pid) {
    Sample sample;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr) return sample;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = tasks + "/" + entry->d_name;
        std::ifstream schedstat(task + "/schedstat");
        long long nanoseconds = 0;
        if (schedstat >> nanoseconds) sample.seconds += static_cast<double>(nanoseconds) / 1e9;
        const long long switches = SwitchesOf(task + "/status");
        sample.switches += switches;
        if (std::to_string(pid) == entry->d_name) sample.mainSwitches = switches;
    }
    closedir(folder);
    return sample;
}

bool Alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

void Keys(const std::vector<const char*>& keys) {
    for (const char* key : keys) {
        const std::string down = std::string("xdotool keydown ") + key;
        const std::string up = std::string("xdotool keyup ") + key;
        if (std::system(down.c_str()) != 0) std::fprintf(stderr, "xdotool failed\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (std::system(up.c_str()) != 0) std::fprintf(stderr, "xdotool failed\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
    }
}

void Measure(pid_t pid, const char* screen, double seconds) {
    const Sample before = Take(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const Sample after = Take(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-28s %7.2f %% %9.0f /s %9.0f /s\n", screen,
                100.0 * (after.seconds - before.seconds) / wall,
                static_cast<double>(after.switches - before.switches) / wall,
                static_cast<double>(after.mainSwitches - before.mainSwitches) / wall);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const char* program = argc > 2 ? argv[2] : TRAZO_PROGRAM;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: still_screens [SECONDS] [PROGRAM]\n");
        return 2;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program, program, "--window", "--data", TRAZO_DATA_DIR, static_cast<char*>(nullptr));
        std::perror(program);
        _exit(127);
    }
    if (pid < 0) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the window, the title
    if (!Alive(pid)) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    std::printf("%-28s %9s %12s %12s\n", "screen", "CPU", "wake-ups", "main thread");
    const struct {
        std::vector<const char*> keys;  // pressed to get there
        double settle;                  // seconds before the measurement
        const char* screen;
    } steps[] = {
        {{}, 0, "title"},
        {{"Return"}, 1.0, "menu"},
        {{"Down", "Return"}, 10.0, "credits, revealed"},
        {{"Return", "Up", "Return"}, 2.0, "game, level 1 (moving)"},
        {{"p"}, 1.0, "pause"},
        {{"p", "Escape"}, 1.5, "game over"},
        {{"Return"}, 1.5, "title after the game"},
        {{"F1"}, 2.0, "title, help box open"},
    };
    for (const auto& step : steps) {
        Keys(step.keys);
        std::this_thread::sleep_for(std::chrono::duration<double>(step.settle));
        if (!Alive(pid)) {
            std::fprintf(stderr, "the program ended early\n");
            return 1;
        }
        Measure(pid, step.screen, seconds);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return 0;
}
