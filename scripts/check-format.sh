#!/usr/bin/env bash
# check-format.sh: checks that every tracked C++ file is laid out as .clang-format says (nothing is changed);
# names the files that are not and fails. `cmake --build <dir> --target format` lays them out.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src"
[ -f .clang-format ] || { echo "check-format.sh: no .clang-format in $src" >&2; exit 1; }
command -v clang-format >/dev/null || { echo "check-format.sh: no clang-format (scripts/deps.sh installs it)" >&2; exit 1; }
count=$(git ls-files -- '*.cpp' '*.h' | wc -l)
[ "$count" -gt 0 ] || { echo "check-format.sh: no C++ files tracked" >&2; exit 1; }
# One clang-format for all the files; each finding starts with "<file>:<line>:<column>: error:".
report=$(git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror 2>&1) && status=0 || status=$?
bad=$(grep -oE '^[^:[:space:]]+:[0-9]+:[0-9]+: error:' <<<"$report" | cut -d: -f1 | sort -u || true)
if [ "$status" -ne 0 ] || [ -n "$bad" ]; then
    if [ -n "$bad" ]; then
        echo "clang-format would change $(wc -l <<<"$bad") file(s):" >&2
        sed 's/^/  /' <<<"$bad" >&2
    else
        echo "$report" >&2
    fi
    exit 1
fi
echo "clang-format: $count files as .clang-format says"
