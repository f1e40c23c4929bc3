// The cost of one whole game frame at levels 1, 20 and 100, as game_bench measures it, in a program
// of its own that runs where Google Benchmark does not: in a web page (and under node) as well as
// natively, so that the browser's figures can be set beside the native ones.
//   trazo_frame_cost [FOLDER]
// FOLDER (default: the current folder) holds ONLY.ONE, for the sprites and the status line. The
// program copies it into a temporary folder of its own, with no level pictures, so claimed ground
// shows the plain fallback colour as in game_bench. Each level is set up afresh with its monsters,
// which move a while; 100 frames run untimed (a browser compiles the hot code again once it has
// run a while), then 400 are timed one by one and their median printed:
//   level 20: median 180.2 us over 400 frames
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "fresh_level.h"
#include "display/display.h"
#include "display/random.h"
#include "game/monsters.h"
#include "game/player.h"
#include "game/playfield.h"
#include "game/score.h"
#include "platform/headless/headless.h"
#include "platform/win_api.h"
#include "screens/game_flow.h"
#include "screens/status_line.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t Levels[] = {1, 20, 100};
constexpr int32_t UntimedFrames = 100;
constexpr int32_t TimedFrames = 400;
// As in game_bench, the snakes draw some lines before the frames are timed; 500 frames are 1500
// moves, well below the 3000 after which game_bench sets a level up afresh.

// Microseconds on the best clock there is: the page's performance counter in a browser.
double NowMicroseconds() {
#ifdef __EMSCRIPTEN__
    return emscripten_get_now() * 1000.0;
#else
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::micro>(Clock::now().time_since_epoch()).count();
#endif
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: trazo_frame_cost [FOLDER]\n");
        return 2;
    }
    std::error_code error;
    const fs::path data = fs::absolute(argc == 2 ? fs::path(argv[1]) : fs::current_path(), error);
    if (!fs::is_regular_file(data / "ONLY.ONE", error)) {
        std::fprintf(stderr, "trazo_frame_cost: no ONLY.ONE in %s\n", data.c_str());
        return 1;
    }
    // Only the sprite archive: with DATA.ONE beside it the level pictures would come along.
    char pattern[] = "/tmp/trazo-frame-cost-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("trazo_frame_cost: mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    fs::copy_file(data / "ONLY.ONE", folder / "ONLY.ONE", error);
    fs::current_path(folder, error);
    if (error) {
        std::fprintf(stderr, "trazo_frame_cost: cannot set up %s\n", folder.c_str());
        return 1;
    }

    int status = 0;
    Headless::Reset();
    if (InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL) != 1) {
        std::fprintf(stderr, "trazo_frame_cost: the headless display could not be set up\n");
        status = 1;
    } else {
        DirtyRects = new DirtyList{};
        LoadSprites();
        LoadStatus();
        std::vector<double> times(TimedFrames);
        for (const int32_t n : Levels) {
            BenchLevels::FreshLevelWithMonsters(n, BenchLevels::LevelSeed);
            for (int32_t i = 0; i < UntimedFrames; ++i) {
                Headless::AdvanceClock(FrameInterval);
                GameFrame();
            }
            for (double& time : times) {
                Headless::AdvanceClock(FrameInterval);
                const double start = NowMicroseconds();
                GameFrame();
                time = NowMicroseconds() - start;
            }
            std::printf("level %d: median %.1f us over %d frames\n", static_cast<int>(n),
                        Median(times), TimedFrames);
            std::fflush(stdout);
        }
        ReleaseLevel();
        ReleaseStatus();
        delete DirtyRects;
        DirtyRects = nullptr;
        ShutDownDisplay();
    }
    fs::current_path(data, error);
    fs::remove_all(folder, error);
    return status;
}
