#!/usr/bin/env bash
# Builds the suite twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
"$src/scripts/deps.sh"
jobs=$(nproc)

run_suite() {
    local dir=$1; shift
    echo "== building $dir"
    "$src/scripts/build.sh" "$dir" -DORVANTA_WERROR=ON "$@"
    echo "== testing $dir"
    (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

run_suite "$src/build/test-plain" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite "$src/build/test-sanitize" -DCMAKE_BUILD_TYPE=Debug -DORVANTA_SANITIZE=ON
if [ -x "$src/build/test-fuzz/fuzz/fuzz_value_chain" ] || [ -d "$src/fuzz" ]; then
    if [ -d "$src/fuzz" ]; then
        echo "== short fuzz run"
        "$src/scripts/build.sh" "$src/build/test-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DORVANTA_FUZZ=ON \
            -DORVANTA_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
        "$src/scripts/fuzz.sh" "$src/build/test-fuzz" 60
    fi
fi
