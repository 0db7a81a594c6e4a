#!/usr/bin/env bash
# fill.sh [BUILD_FOLDER]: the browser host's answers for filling with 5,000 stored sites (which sites match a
# page; the release of one site's values), median of 50 round trips each through the real host, and the time
# from the menu choice to the submitted login form in each browser (the end-to-end run under Xvfb, which needs
# the build's test programs). Run by hand; CI never runs it.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$src/build/dev}
cmake --build "$dir" --target fill_bench quickpick-host site_favorites block_holder -j "$(nproc)" >/dev/null
echo "$(date -u +%Y-%m-%d), $(nproc) cores, $(grep -m1 CMAKE_BUILD_TYPE: "$dir/CMakeCache.txt" | cut -d= -f2) build"
"$dir/bench/fill_bench" "$dir/bin" 5000 50
for browser in chromium firefox; do
    "$src/tests/browserhost/fill_e2e.sh" "$browser" "$dir/bin" "$dir/tests/site_favorites" "$dir/tests/block_holder" |
        grep '^figure:' || echo "$browser: the end-to-end run failed"
done
