#!/usr/bin/env bash
# package.sh [BUILD_DIR]: builds the Debian package orvanta_<version>_<arch>.deb with CPack, from BUILD_DIR when
# given (an existing build of any type), else from a release build in build/release. Prints the package's path.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 1 ]; then
    echo "usage: $0 [BUILD_DIR]" >&2
    exit 2
fi
dir=${1:-$src/build/release}
if [ $# -eq 0 ]; then
    "$src/scripts/deps.sh"
    "$src/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF
fi
dir=$(cd "$dir" && pwd)
(cd "$dir" && cpack -G DEB >cpack.log 2>&1) || { cat "$dir/cpack.log" >&2; exit 1; }
ls "$dir"/orvanta_*.deb
