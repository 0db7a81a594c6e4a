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
echo "== the Debian package"
"$src/scripts/check-package.sh" "$src/build/test-plain"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite "$src/build/test-sanitize" -DCMAKE_BUILD_TYPE=Debug -DORVANTA_SANITIZE=ON
echo "== short fuzz run"
fuzz_dir="$src/build/test-fuzz"
cmake -S "$src" -B "$fuzz_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANTA_FUZZ=ON -DORVANTA_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$fuzz_dir" --target fuzz_value_chain fuzz_backup_file fuzz_shortcut_reader fuzz_registry_text \
    fuzz_ini_file fuzz_theme fuzz_command_line fuzz_host_protocol -j "$jobs"
"$src/scripts/fuzz.sh" "$fuzz_dir" 60
"$src/scripts/fuzz.sh" "$fuzz_dir" 25 fuzz_backup_file
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_shortcut_reader
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_registry_text
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_ini_file
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_theme
"$src/scripts/fuzz.sh" "$fuzz_dir" 15 fuzz_command_line
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_host_protocol
cmake --build "$fuzz_dir" --target fuzz_foreign_csv fuzz_foreign_json fuzz_foreign_xml -j "$jobs"
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_foreign_csv
"$src/scripts/fuzz.sh" "$fuzz_dir" 15 fuzz_foreign_json
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_foreign_xml
