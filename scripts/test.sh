#!/usr/bin/env bash
# Builds the suite twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer: the
# presets of CMakePresets.json) after checking the layout of the C++ files, runs every test, then
# the fuzz targets for a short while.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src" # the presets are read from the working folder
"$src/scripts/deps.sh"
jobs=$(nproc)
echo "== layout (clang-format)"
"$src/scripts/check-format.sh"

run_suite() {
    local preset=$1
    echo "== building $preset (CMakePresets.json)"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== testing $preset"
    ctest --preset "$preset" -j "$jobs"
}

run_suite plain
echo "== the Debian package"
"$src/scripts/check-package.sh" "$src/build/test-plain"
run_suite sanitize
echo "== short fuzz run"
fuzz_dir="$src/build/test-fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
"$src/scripts/fuzz.sh" "$fuzz_dir" 60
"$src/scripts/fuzz.sh" "$fuzz_dir" 25 fuzz_backup_file
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_shortcut_reader
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_registry_text
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_ini_file
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_theme
"$src/scripts/fuzz.sh" "$fuzz_dir" 15 fuzz_command_line
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_host_protocol
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_foreign_csv
"$src/scripts/fuzz.sh" "$fuzz_dir" 15 fuzz_foreign_json
"$src/scripts/fuzz.sh" "$fuzz_dir" 20 fuzz_foreign_xml
