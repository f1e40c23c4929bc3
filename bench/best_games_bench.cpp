// What a new best game costs when it ends: KeepBestGame on a full table of ten (read the folder by
// each file's two ends, write the game through a temporary flushed to disk, read the table again
// and remove the game that fell out), with a recording of a long game (about 40 minutes of play,
// 20 KB); and reading the table alone, as F3 does. The folder is a fresh one under TMPDIR.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "best/best_table.h"

namespace {

std::vector<uint8_t> LongGame(int32_t score) {
    Recording r;
    r.programVersion = "bench";
    std::vector<RecordedItem> items;
    uint64_t polls = 0;
    for (int i = 0; i < 6000; ++i) {
        items.push_back({15, RecordedChange::KeyFlips, static_cast<uint8_t>(0x25 + i % 4)});
        polls += 15;
    }
    items.push_back({0, RecordedChange::End, 0});
    r.answers = EncodeRecordedItems(items);
    r.figures.polls = polls;
    r.figures.frames = 96000;
    r.figures.milliseconds = 2400000;
    r.figures.level = 4;
    r.figures.score = score;
    r.figures.claimedPixels = 200000;
    return EncodeRecording(r);
}

struct Folder {
    Folder() {
        path = (std::filesystem::temp_directory_path() /
                ("trazo-best-bench-" + std::to_string(::getpid())))
                   .string();
        std::filesystem::remove_all(path);
        for (int i = 0; i < BestGamesKept; ++i)
            KeepBestGame(path, LongGame(100 + i), 100 + i, 1797201060 + i);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

void KeepANewBestGame(benchmark::State& state) {
    Folder folder;
    int32_t score = 10000;
    int64_t when = 1797300000;
    size_t size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<uint8_t> bytes = LongGame(++score);
        size = bytes.size();
        state.ResumeTiming();
        const KeptGame kept = KeepBestGame(folder.path, bytes, score, ++when);
        if (kept.rank != 1) state.SkipWithError("the new game is not the best");
    }
    state.SetLabel(std::to_string(size) + " bytes a game");
}
BENCHMARK(KeepANewBestGame)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadTheTable(benchmark::State& state) {
    Folder folder;
    std::vector<BestGame> games;
    int error = 0;
    for (auto _ : state) {
        ReadBestGames(folder.path, &games, &error);
        if (games.size() != static_cast<size_t>(BestGamesKept)) state.SkipWithError("not ten");
    }
}
BENCHMARK(ReadTheTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
