// How fast the surface primitives are, and how a whole-screen copy compares with SDL's blitter.
//   build/bench/surface_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "display/surface.h"
#include "platform/headless/headless.h"

namespace {

// Each benchmark builds one of these for its own run: it resets the headless platform and creates
// the global DisplayObject that the surface calls use, and the destructor releases it and sets it
// back to null, so the next benchmark starts again from a fresh display.
struct Display {
    Display() {
        Headless::Reset();
        DirectDrawCreate(nullptr, &DisplayObject, nullptr);
        GreenBits = 6;
    }
    ~Display() {
        DisplayObject->Release();
        DisplayObject = nullptr;
    }
};

// Fills a screen-sized surface from a linear congruential generator. Its seed picks the sequence,
// so seeds 1 and 2 give a source and a destination with different pixels.
Surface* MakeScreen(uint16_t seed) {
    Surface* surface = nullptr;
    NewSurface(ScreenWidth, ScreenHeight, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, &surface);
    uint8_t* bits = nullptr;
    LONG pitch = 0;
    // Rows are addressed by the pitch that the lock returns, not by the width times two, because a
    // row may take more bytes than its pixels.
    LockSurface(surface, &bits, &pitch);
    uint32_t state = seed;
    for (int y = 0; y < ScreenHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(bits + y * pitch);
        for (int x = 0; x < ScreenWidth; ++x) {
            state = state * 1103515245u + 12345u;
            // About half the pixels are the key 0, in runs, as in the game's overlays.
            row[x] = ((state >> 20) & 3) < 2 ? 0 : static_cast<uint16_t>(state >> 16);
        }
    }
    UnlockSurface(surface);
    return surface;
}

void BM_ReadPixel(benchmark::State& state) {
    Display display;
    Surface* surface = MakeScreen(1);
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadPixel(surface, x, 100));
        // The mask keeps x between 0 and 511, so every read stays within the first 512 columns of
        // row 100 however many times the loop runs.
        x = (x + 1) & 511;
    }
    surface->Release();
}
BENCHMARK(BM_ReadPixel);

void BM_FillOnePixel(benchmark::State& state) {
    Display display;
    Surface* surface = MakeScreen(1);
    int x = 0;
    for (auto _ : state) {
        // The rectangle's right and bottom are one past x and 100, which gives the single pixel
        // the name promises.
        FillSurfaceRect(surface, x, 100, x + 1, 101, 0x1234);
        x = (x + 1) & 511;
    }
    surface->Release();
}
BENCHMARK(BM_FillOnePixel);

void BM_BlitScreen(benchmark::State& state) {
    Display display;
    Surface* source = MakeScreen(1);
    Surface* dest = MakeScreen(2);
    for (auto _ : state) BlitScreen(dest, source);
    // Two bytes for each 16-bit pixel of the whole screen in each iteration; the SDL benchmarks
    // count theirs the same way, so the rates compare.
    state.SetBytesProcessed(state.iterations() * ScreenWidth * ScreenHeight * 2);
    source->Release();
    dest->Release();
}
BENCHMARK(BM_BlitScreen);

void BM_BlitRectKeyedScreen(benchmark::State& state) {
    Display display;
    Surface* source = MakeScreen(1);
    Surface* dest = MakeScreen(2);
    // With key 0, the roughly half of the source pixels that are 0 are skipped, and the rest are
    // copied.
    SetSourceKey(source, 0);
    const RECT whole{0, 0, ScreenWidth, ScreenHeight};
    for (auto _ : state) BlitRectKeyed(dest, 0, 0, whole, source);
    state.SetBytesProcessed(state.iterations() * ScreenWidth * ScreenHeight * 2);
    source->Release();
    dest->Release();
}
BENCHMARK(BM_BlitRectKeyedScreen);

SDL_Surface* MakeSdlScreen(uint32_t seed) {
    // A fixed 640 by 480 RGB565 surface, filled by the same generator and seeds as MakeScreen.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
    uint32_t state = seed;
    for (int y = 0; y < 480; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                y * surface->pitch);
        for (int x = 0; x < 640; ++x) {
            state = state * 1103515245u + 12345u;
            row[x] = ((state >> 20) & 3) < 2 ? 0 : static_cast<uint16_t>(state >> 16);
        }
    }
    return surface;
}

void BM_SdlBlitScreen(benchmark::State& state) {
    SDL_Surface* source = MakeSdlScreen(1);
    SDL_Surface* dest = MakeSdlScreen(2);
    // With no blend mode, SDL copies the source's pixels instead of blending them into the
    // destination.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    for (auto _ : state) SDL_BlitSurface(source, nullptr, dest, nullptr);
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
    SDL_FreeSurface(source);
    SDL_FreeSurface(dest);
}
BENCHMARK(BM_SdlBlitScreen);

void BM_SdlBlitKeyedScreen(benchmark::State& state) {
    SDL_Surface* source = MakeSdlScreen(1);
    SDL_Surface* dest = MakeSdlScreen(2);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    // Key 0 makes SDL skip the same zero pixels that BlitRectKeyed skips, so the two keyed
    // benchmarks do the same work.
    SDL_SetColorKey(source, SDL_TRUE, 0);
    for (auto _ : state) SDL_BlitSurface(source, nullptr, dest, nullptr);
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
    SDL_FreeSurface(source);
    SDL_FreeSurface(dest);
}
BENCHMARK(BM_SdlBlitKeyedScreen);

}  // namespace

// Defines main, which reads the --benchmark_ flags and runs every benchmark registered above.
BENCHMARK_MAIN();
