#!/usr/bin/env bash
# fuzz.sh BUILD_DIR SECONDS [TARGET]: runs a fuzz target of BUILD_DIR (configured with clang++ and
# -DORVANTA_FUZZ=ON) for SECONDS; TARGET is fuzz_value_chain (the default), fuzz_backup_file,
# fuzz_shortcut_reader, fuzz_registry_text, fuzz_ini_file, fuzz_theme, fuzz_command_line, fuzz_host_protocol,
# fuzz_foreign_csv, fuzz_foreign_json or fuzz_foreign_xml. Seeds come from the target's corpus in fuzz/, new inputs go to BUILD_DIR/fuzz/<corpus>,
# findings to BUILD_DIR/fuzz/findings; the exit code is not 0 when something was found.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BUILD_DIR SECONDS [TARGET]" >&2
    exit 2
fi
src=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "$1" && pwd)
seconds=$2
name=${3:-fuzz_value_chain}
case "$name" in
    fuzz_value_chain) corpus=corpus; max_len=4096 ;;
    fuzz_backup_file) corpus=corpus-backup; max_len=16384 ;;
    fuzz_shortcut_reader) corpus=corpus-shortcut; max_len=4096 ;;
    fuzz_registry_text) corpus=corpus-registry; max_len=4096 ;;
    fuzz_ini_file) corpus=corpus-ini; max_len=4096 ;;
    fuzz_theme) corpus=corpus-theme; max_len=4096 ;;
    fuzz_command_line) corpus=corpus-command-line; max_len=4096 ;;
    fuzz_host_protocol) corpus=corpus-host; max_len=4096 ;;
    fuzz_foreign_csv) corpus=corpus-foreign-csv; max_len=8192 ;;
    fuzz_foreign_json) corpus=corpus-foreign-json; max_len=8192 ;;
    fuzz_foreign_xml) corpus=corpus-foreign-xml; max_len=8192 ;;
    *) echo "unknown fuzz target $name" >&2; exit 2 ;;
esac
target="$dir/fuzz/$name"
if [ ! -x "$target" ]; then
    echo "$target is missing; build it with:" >&2
    echo "  cmake -S $src -B $dir -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANTA_FUZZ=ON -DORVANTA_TESTS=OFF" >&2
    echo "  cmake --build $dir --target $name" >&2
    exit 2
fi
# A target's dictionary of its format's words, when it has one.
dict=()
if [ -f "$src/fuzz/$name.dict" ]; then dict=(-dict="$src/fuzz/$name.dict"); fi
mkdir -p "$dir/fuzz/$corpus" "$dir/fuzz/findings"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
QT_QPA_PLATFORM=offscreen \
    "$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$dir/fuzz/findings/" "$dir/fuzz/$corpus" "$src/fuzz/$corpus"
