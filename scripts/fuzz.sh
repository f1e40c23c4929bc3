#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer and runs each for a bounded time (seconds,
# default 20), starting from its seed corpus in fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRAZO_FUZZ=ON -DTRAZO_BENCHMARKS=OFF > /dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets
shopt -s nullglob
jobs=$(nproc)

# Runs one target for its bounded time; its log in build-fuzz/NAME.log, its outcome in
# build-fuzz/NAME.outcome.
run_target() {
    local target=$1 name corpus seeds limits
    name=$(basename "$target")
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    # A JPEG's decoding time grows with its scans, ten bytes each: its inputs may be long enough
    # to hold thousands of them from the start (no slow growth of the length), and a decode that
    # takes more than a few seconds fails. The largest honest picture that fits takes about three
    # seconds in this build.
    limits=(-timeout=10)
    case $name in
    jpeg_fuzz) limits=(-max_len=65536 -len_control=0 -timeout=5) ;;
    esac
    if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "${limits[@]}" \
        -print_final_stats=1 "$corpus" "${seeds[@]}" > "build-fuzz/$name.log" 2>&1; then
        echo passed > "build-fuzz/$name.outcome"
    else
        echo failed > "build-fuzz/$name.outcome"
    fi
}

# One target a processor at a time: each still has a whole processor for its whole time.
targets=(build-fuzz/fuzz/*_fuzz)
rm -f build-fuzz/*.outcome
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    echo "-- $(basename "$target") for ${seconds}s"
    run_target "$target" &
done
wait
failed=0
for target in "${targets[@]}"; do
    name=$(basename "$target")
    if [ "$(cat "build-fuzz/$name.outcome" 2>/dev/null)" != passed ]; then
        tail -n 60 "build-fuzz/$name.log"
        echo "FAIL: $name (log in build-fuzz/$name.log)"
        failed=1
    else
        echo "$name: $(grep -E "^stat::number_of_executed_units" "build-fuzz/$name.log" || true)"
    fi
done
exit $failed
