#!/usr/bin/env bash
# backup.sh [REPETITIONS]: builds Release, installs keepassxc when missing, and runs the backup import and
# export benchmark (core code against keepassxc-cli). Run by hand; CI never runs it.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v keepassxc-cli >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends keepassxc
fi
dir="$src/build/bench-release"
cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF >/dev/null
cmake --build "$dir" --target backup_bench -j "$(nproc)" >/dev/null
echo "$(date -u +%Y-%m-%d), $(nproc) cores"
"$dir/bench/backup_bench" "${1:-5}"
