#!/usr/bin/env bash
# Builds the suite, installs it into build/bin (the installation folder) and starts the tray agent Warden.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
"$src/scripts/deps.sh"
"$src/scripts/build.sh" "$src/build/release" -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF
bin="$src/build/release/bin"
"$bin/orvanta-install" "$bin" 2>/dev/null || true
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting Warden offscreen (QT_QPA_PLATFORM=offscreen). See README for Xvfb."
    export QT_QPA_PLATFORM=offscreen
fi
exec "$bin/Warden"
