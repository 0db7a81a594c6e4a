#!/usr/bin/env bash
# Installs the Debian 12 packages the suite builds, runs and tests with, when any is missing.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config git
    libsqlite3-dev libssl-dev libboost-filesystem-dev libboost-locale-dev
    qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
    libgtest-dev libgmock-dev clang ccache
    libcli11-dev help2man desktop-file-utils file dpkg-dev
    xvfb xdotool x11-utils imagemagick fonts-dejavu-core xdg-utils
    chromium firefox-esr trayer
    libargon2-dev # Argon2id: the key that wraps the session key is derived from the whole master key
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
