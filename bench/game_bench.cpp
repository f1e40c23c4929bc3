// The game rules' heavy work: the capture fill of the whole open field, a fill that meets a monster
// at its far end and is undone, the monster moves of a crowded level, one frame's sprites, and
// whole game frames at level numbers 1, 20 and 100 (the screen's presentation is not part of it).
//   build/bench/game_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Runs on the headless back end in the 565 layout, inside a temporary folder that holds ONLY.ONE
// (for SPIEL.PIX and the status line) and no level pictures, so claimed ground shows the plain
// fallback colour. The data folder is TRAZO_DATA_DIR from the environment, else the build's own
// data folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fresh_level.h"
#include "display/display.h"
#include "display/random.h"
#include "display/surface.h"
#include "game/capture.h"
#include "game/monsters.h"
#include "game/player.h"
#include "game/playfield.h"
#include "game/score.h"
#include "platform/headless/headless.h"
#include "platform/win_api.h"
#include "screens/game_flow.h"
#include "screens/status_line.h"

#ifndef TRAZO_DATA_DIR
#define TRAZO_DATA_DIR "data"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The open field of a fresh level: everything inside the two-pixel border.
constexpr int32_t OpenPixels = (640 - 4) * (480 - 4);
constexpr int32_t BorderPixels = 4 * 640 + 4 * 480 - 16;

// The snakes of levels 20, 40, ... leave lines that stay for the whole level. Left running, the
// field fills with them and every monster ends up boxed in, which is not what play looks like: the
// level is set up afresh after this many monster moves.
constexpr int32_t MovesPerLevel = 3000;
constexpr int32_t MovesPerFrame = 3;
// The snakes have drawn some lines before anything is measured (BenchLevels::WarmUpMoves).
using BenchLevels::FreshLevel;
using BenchLevels::FreshLevelWithMonsters;
using BenchLevels::LevelSeed;

// True when the sprites came from SPIEL.PIX; false when they were drawn here instead.
bool SpritesLoaded = false;

// Round blobs that fade towards the edge, one colour a tile: about as many pixels to blend as the
// drawn sprites have.
void DrawBlobSprites() {
    const int channels[SpriteTiles][3] = {{40, 220, 60}, {230, 60, 40}, {90, 120, 240}};
    for (int32_t t = 0; t < SpriteTiles; ++t)
        for (int32_t y = 0; y < SpriteSize; ++y)
            for (int32_t x = 0; x < SpriteSize; ++x) {
                const double dx = x - 49.5, dy = y - 49.5;
                const double r = std::sqrt(dx * dx + dy * dy) / 39.0;
                uint16_t value = 0;
                if (r < 1.0) {
                    const double shade = 1.0 - 0.8 * r;
                    value = MakeColour16(static_cast<int>(channels[t][0] * shade),
                                         static_cast<int>(channels[t][1] * shade),
                                         static_cast<int>(channels[t][2] * shade));
                    if (value == 0) value = 0x0821;  // 0 would be transparent
                }
                SpriteTile[t][y * SpriteSize + x] = value;
            }
}

// The share of the tiles' pixels that are not transparent.
double OpaqueShare() {
    int64_t opaque = 0;
    for (int32_t t = 0; t < SpriteTiles; ++t)
        for (int32_t i = 0; i < SpriteSize * SpriteSize; ++i) opaque += SpriteTile[t][i] != 0;
    return static_cast<double>(opaque) / (SpriteTiles * SpriteSize * SpriteSize);
}

// The display, the dirty list and the sprites for the whole program, in a folder of its own.
struct Game {
    fs::path folder;
    fs::path previous;
    bool ready = false;

    Game() {
        const char* fromEnvironment = std::getenv("TRAZO_DATA_DIR");
        const fs::path data = fromEnvironment != nullptr ? fromEnvironment : TRAZO_DATA_DIR;
        char pattern[] = "/tmp/trazo-game-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        folder = pattern;
        std::error_code error;
        // Only the sprite archive: with DATA.ONE the level pictures would come along.
        fs::copy_file(data / "ONLY.ONE", folder / "ONLY.ONE", error);
        previous = fs::current_path();
        fs::current_path(folder);

        Headless::Reset();
        if (InitDisplay(nullptr, "Trazo", 16, 640, 480, SW_SHOWNORMAL) != 1) return;
        DirtyRects = new DirtyList{};
        LoadSprites();
        LoadStatus();  // the status line's strip and font, from ONLY.ONE too
        SpritesLoaded = OpaqueShare() > 0.0;
        if (!SpritesLoaded) DrawBlobSprites();
        ready = true;
    }
    ~Game() {
        ReleaseLevel();
        ReleaseStatus();
        delete DirtyRects;
        DirtyRects = nullptr;
        ShutDownDisplay();
        std::error_code error;
        if (!previous.empty()) fs::current_path(previous, error);
        if (!folder.empty()) fs::remove_all(folder, error);
    }
};

Game& TheGame() {
    static Game game;
    return game;
}

bool Ready(benchmark::State& state) {
    if (TheGame().ready) return true;
    state.SkipWithError("the headless display could not be set up");
    return false;
}

double Seconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

// The whole open field of a fresh level claimed in one fill, as when a trail closes off the last
// corner without a monster in the field. The field is opened again between fills, untimed.
void BM_CaptureFillWholeField(benchmark::State& state) {
    if (!Ready(state)) return;
    FreshLevel(1);
    for (auto _ : state) {
        FillSurfaceRect(PlayfieldSurface, 2, 2, ScreenWidth - 2, ScreenHeight - 2, OpenCode);
        ClaimedPixels = BorderPixels;
        Score = 0;
        const Clock::time_point start = Clock::now();
        const bool filled = CaptureFill(PlayfieldSurface, 320, 240);
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(Seconds(start, end));
        if (!filled || ClaimedPixels != BorderPixels + OpenPixels) {
            state.SkipWithError("the fill did not claim the whole field");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * OpenPixels);
    state.SetBytesProcessed(state.iterations() * OpenPixels * int64_t{sizeof(uint16_t)});
    state.counters["dropped_seeds"] = static_cast<double>(DroppedSeeds);
}
BENCHMARK(BM_CaptureFillWholeField)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A bouncer sits at the far corner of the field: the fill covers nearly all of it before the last
// run meets the bouncer, and the whole playfield is put back from its copy. Each iteration leaves
// the field as it found it.
void BM_CaptureFillMeetsMonsterAndUndo(benchmark::State& state) {
    if (!Ready(state)) return;
    FreshLevel(1);
    FillSurfaceRect(PlayfieldSurface, 636, 476, 637, 477, BouncerCode);
    FillSurfaceRect(BackupSurface, 636, 476, 637, 477, BouncerCode);

    // How far the fill gets before it gives up.
    int64_t filled = 0;
    if (CaptureFill(PlayfieldSurface, 3, 3)) {
        state.SkipWithError("the fill did not meet the bouncer");
        return;
    }
    uint8_t* field = nullptr;
    uint8_t* copy = nullptr;
    LONG fieldPitch = 0, copyPitch = 0;
    if (LockSurface(PlayfieldSurface, &field, &fieldPitch) == DD_OK) {
        if (LockSurface(BackupSurface, &copy, &copyPitch) == DD_OK) {
            for (int32_t y = 0; y < ScreenHeight; ++y) {
                const auto* a = reinterpret_cast<const uint16_t*>(field + y * fieldPitch);
                const auto* b = reinterpret_cast<const uint16_t*>(copy + y * copyPitch);
                for (int32_t x = 0; x < ScreenWidth; ++x) filled += a[x] != b[x];
            }
            UnlockSurface(BackupSurface);
        }
        UnlockSurface(PlayfieldSurface);
    }
    BlitScreen(PlayfieldSurface, BackupSurface);

    for (auto _ : state) {
        if (!CaptureFill(PlayfieldSurface, 3, 3)) BlitScreen(PlayfieldSurface, BackupSurface);
    }
    if (ReadPixel(PlayfieldSurface, 320, 240) != OpenCode)
        state.SkipWithError("the undo did not open the field again");
    state.SetItemsProcessed(state.iterations() * filled);
    state.counters["filled"] = static_cast<double>(filled);
}
BENCHMARK(BM_CaptureFillMeetsMonsterAndUndo)->Unit(benchmark::kMicrosecond);

// Sets the level up afresh, untimed, once it has seen MovesPerLevel monster moves.
void RenewWornLevel(benchmark::State& state, int32_t n, uint32_t& seed, int32_t& moves) {
    if (moves < MovesPerLevel) return;
    state.PauseTiming();
    FreshLevelWithMonsters(n, ++seed);
    moves = 0;
    state.ResumeTiming();
}

// One step of every monster of level n. The level is set up again, untimed, every MovesPerLevel
// steps.
void BM_MoveMonsters(benchmark::State& state) {
    if (!Ready(state)) return;
    const int32_t n = static_cast<int32_t>(state.range(0));
    uint32_t seed = LevelSeed;
    FreshLevelWithMonsters(n, seed);
    int32_t moves = 0;
    for (auto _ : state) {
        RenewWornLevel(state, n, seed, moves);
        MoveMonsters();
        moves += 1;
    }
    state.SetItemsProcessed(state.iterations() * (BouncerCount + SnakeCount + DrifterCount));
    state.counters["monsters"] = BouncerCount + SnakeCount + DrifterCount;
}
BENCHMARK(BM_MoveMonsters)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

// One whole game frame as the message loop runs it, a frame's time after the last: last frame's
// sprites and player wiped, this frame's drawn with the status line and copied to the screen,
// then three steps of the player and of every monster. The player stands on the border.
void BM_GameFrame(benchmark::State& state) {
    if (!Ready(state)) return;
    const int32_t n = static_cast<int32_t>(state.range(0));
    uint32_t seed = LevelSeed;
    FreshLevelWithMonsters(n, seed);
    int32_t moves = 0;
    for (auto _ : state) {
        RenewWornLevel(state, n, seed, moves);
        Headless::AdvanceClock(FrameInterval);
        GameFrame();
        moves += MovesPerFrame;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["monsters"] = BouncerCount + SnakeCount + DrifterCount;
    state.counters["sprites_loaded"] = SpritesLoaded ? 1 : 0;
}
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

// The sprites alone: wiped and drawn again where the monsters stand, the sizes pulsing from
// frame to frame as in play. The dirty list is emptied each frame without being shown.
void BM_EraseAndDrawMonsters(benchmark::State& state) {
    if (!Ready(state)) return;
    const int32_t n = static_cast<int32_t>(state.range(0));
    FreshLevelWithMonsters(n, LevelSeed);
    for (auto _ : state) {
        FrameCount += 1;
        EraseMonsters();
        DrawMonsters();
        ClearDirty(DirtyRects);
    }
    state.SetItemsProcessed(state.iterations() * (BouncerCount + SnakeCount + DrifterCount));
    state.counters["sprites_loaded"] = SpritesLoaded ? 1 : 0;
    state.counters["opaque_share"] = OpaqueShare();
}
BENCHMARK(BM_EraseAndDrawMonsters)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
