#!/usr/bin/env bash
# compare.sh [REPETITIONS]: the command-line tool against keepassxc-cli on vaults of 1,000 and 5,000 sites.
# Builds Release, installs keepassxc when missing, and times in one run, REPETITIONS times each (median):
# orvanta import / export / ls / show against keepassxc-cli import (XML) / export --format csv / ls / show on a
# database with the same entries, and orvanta import of the same logins as a KeePassXC CSV file (import-kpxc-csv)
# against the same keepassxc-cli import. Prints one table. Run by hand; CI never runs it.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
reps=${1:-5}
if ! command -v keepassxc-cli >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends keepassxc
fi
build="$src/build/bench-release"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF >/dev/null
cmake --build "$build" --target orvanta bench_vault -j "$(nproc)" >/dev/null
orvanta="$build/bin/orvanta"
helper="$build/bench/bench_vault"

work=$(mktemp -d /tmp/orvanta-compare-XXXXXX)
holder=
cleanup() {
    [ -n "$holder" ] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# seconds CMD...: runs CMD with its output discarded and prints how long it took.
seconds() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A fresh user with a vault, a running block holder and a logged-on session.
new_user() {
    local home="$work/user-$1"
    mkdir -p "$home/home/Documents/Orvanta" "$home/config" "$home/data" "$home/run"
    chmod 700 "$home/run"
    export HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
    echo "bench master key" | "$helper" init
    [ -n "$holder" ] && kill "$holder" && wait "$holder" 2>/dev/null || true
    "$helper" hold "$home/ready" &
    holder=$!
    while [ ! -e "$home/ready" ]; do sleep 0.01; done
    echo "bench master key" | "$orvanta" logon --password-stdin >/dev/null
}

kpx() { printf 'pw\n' | keepassxc-cli "$@" -q; }
kpx_import() { printf 'pw\npw\n' | keepassxc-cli import -q -p "$1" "$2"; }

declare -A ours theirs
user=0
for n in 1000 5000; do
    "$helper" files "$n" "$work/sites-$n.orva" "$work/sites-$n.xml" "$work/sites-$n.csv"
    for op in import export ls show import-kpxc-csv; do : >"$work/ours-$op-$n"; : >"$work/theirs-$op-$n"; done
    for ((r = 0; r < reps; r++)); do
        new_user $((user++))
        seconds "$orvanta" import "$work/sites-$n.orva" >>"$work/ours-import-$n"
        seconds "$orvanta" export "$work/out.orva" >>"$work/ours-export-$n"
        seconds "$orvanta" ls >>"$work/ours-ls-$n"
        seconds "$orvanta" show site00042 >>"$work/ours-show-$n"

        rm -f "$work/theirs.kdbx"
        seconds kpx_import "$work/sites-$n.xml" "$work/theirs.kdbx" >>"$work/theirs-import-$n"
        seconds kpx export -f csv "$work/theirs.kdbx" >>"$work/theirs-export-$n"
        seconds kpx ls "$work/theirs.kdbx" >>"$work/theirs-ls-$n"
        seconds kpx show "$work/theirs.kdbx" site00042 >>"$work/theirs-show-$n"

        new_user $((user++))
        seconds "$orvanta" import "$work/sites-$n.csv" >>"$work/ours-import-kpxc-csv-$n"
    done
    cp "$work/theirs-import-$n" "$work/theirs-import-kpxc-csv-$n"
    for op in import export ls show import-kpxc-csv; do
        ours[$op-$n]=$(median <"$work/ours-$op-$n")
        theirs[$op-$n]=$(median <"$work/theirs-$op-$n")
    done
done

echo "orvanta CLI against keepassxc-cli $(keepassxc-cli --version), median of $reps runs, seconds;" \
    "$(date -u +%Y-%m-%d), $(nproc) cores"
echo
echo "| operation | sites | orvanta | keepassxc-cli | ratio | orvanta t(5000)/t(1000) |"
echo "|---|---:|---:|---:|---:|---:|"
for op in import export ls show import-kpxc-csv; do
    for n in 1000 5000; do
        awk -v op="$op" -v n="$n" -v o="${ours[$op-$n]}" -v t="${theirs[$op-$n]}" -v o1="${ours[$op-1000]}" \
            -v o5="${ours[$op-5000]}" 'BEGIN {
                scale = (n == 5000) ? sprintf("%.2f", o5 / o1) : ""
                printf "| %s | %d | %.3f | %.3f | %.2f | %s |\n", op, n, o, t, o / t, scale }'
    done
done
