#!/usr/bin/env bash
# fuzz.sh BUILD_DIR SECONDS: runs the value chain fuzz target of BUILD_DIR (configured with clang++ and
# -DORVANTA_FUZZ=ON) for SECONDS. New inputs go to BUILD_DIR/fuzz/corpus, findings to BUILD_DIR/fuzz/findings;
# the exit code is not 0 when something was found.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
src=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "$1" && pwd)
seconds=$2
target="$dir/fuzz/fuzz_value_chain"
if [ ! -x "$target" ]; then
    echo "$target is missing; build it with:" >&2
    echo "  cmake -S $src -B $dir -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANTA_FUZZ=ON -DORVANTA_TESTS=OFF" >&2
    echo "  cmake --build $dir --target fuzz_value_chain" >&2
    exit 2
fi
mkdir -p "$dir/fuzz/corpus" "$dir/fuzz/findings"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/fuzz/findings/" "$dir/fuzz/corpus" "$src/fuzz/corpus"
