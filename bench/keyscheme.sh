#!/usr/bin/env bash
# keyscheme.sh [REPETITIONS]: builds Release and measures what a logon costs with the default key derivation
# costs (wall and processor time, peak memory), next to what KeePassXC's command-line tool asks of the same machine
# to open a database made by its "db-create" (its default, and its one-second decryption time). Run by hand; CI
# never runs it. KeePassXC: Debian package keepassxc.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
dir="$src/build/bench-release"
cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF >/dev/null
cmake --build "$dir" --target keyscheme_bench -j "$(nproc)" >/dev/null
bench="$dir/bench/keyscheme_bench"
echo "$(date -u +%Y-%m-%d), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" "${1:-5}"

# Peak resident memory (KiB) of one run of a command, its standard input from $2.
peak() { /usr/bin/time -f '%M' "${@:2}" <"$1" 2>&1 >/dev/null | tail -1; }
none=$(peak /dev/null "$bench" none)
once=$(peak /dev/null "$bench" once)
echo "logon peak memory: $(( (once - none) / 1024 )) MiB above the program's own $(( none / 1024 )) MiB"

if ! command -v keepassxc-cli >/dev/null; then
    echo "keepassxc-cli is missing (Debian package keepassxc): no comparison"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Key-adv2-123 and some more words\n' >"$work/pw"
printf 'Key-adv2-123 and some more words\nKey-adv2-123 and some more words\n' >"$work/pw2"
keepassxc-cli db-create -q -p "$work/default.kdbx" <"$work/pw2" >/dev/null 2>&1
keepassxc-cli db-create -q -p -t 1000 "$work/1s.kdbx" <"$work/pw2" >/dev/null 2>&1
base=$(peak /dev/null keepassxc-cli --version)
for db in default 1s; do
    kdf=$(keepassxc-cli db-info -q "$work/$db.kdbx" <"$work/pw" | sed -n 's/^KDF: //p')
    times=()
    for _ in $(seq "${1:-5}"); do
        times+=("$( { /usr/bin/time -f '%e %U %S' keepassxc-cli ls -q "$work/$db.kdbx" <"$work/pw" >/dev/null; } 2>&1 | tail -1)")
    done
    median=$(printf '%s\n' "${times[@]}" | awk '{print $1, $2 + $3}' | sort -n | awk '{a[NR]=$0} END {print a[int((NR+1)/2)]}')
    mem=$(peak "$work/pw" keepassxc-cli ls -q "$work/$db.kdbx")
    echo "keepassxc-cli ls, db-create ${db/1s/-t 1000} ($kdf): wall $(cut -d' ' -f1 <<<"$median") s," \
         "processor $(cut -d' ' -f2 <<<"$median") s (whole program), peak $(( (mem - base) / 1024 )) MiB above" \
         "its own $(( base / 1024 )) MiB"
done
