#!/usr/bin/env bash
# editor.sh [REPETITIONS]: builds Release and times the editor from its start to a filled tree with 1,000 and
# 5,000 sites in real vaults, offscreen. Run by hand; CI never runs it.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
dir="$src/build/bench-release"
cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF >/dev/null
cmake --build "$dir" --target editor_bench -j "$(nproc)" >/dev/null
echo "$(date -u +%Y-%m-%d), $(nproc) cores"
QT_QPA_PLATFORM=offscreen "$dir/bench/editor_bench" "${1:-5}"
