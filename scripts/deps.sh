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
    libcsv-dev # RFC 4180 CSV: other password managers' exports
    nlohmann-json3-dev # Bitwarden's JSON export
    libpugixml-dev # KeePass 2 XML import and export
    keepassxc # keepassxc-cli: the peer of the import and export round-trip test
    clang-format       # scripts/check-format.sh
    clang-tidy         # the checks in .clang-tidy
    fonts-urw-base35   # fonts with other metrics: the end-to-end tests must not depend on the machine's fonts
    libxss-dev  # the agent's idle time on X11 (XScreenSaverQueryInfo)
    dbus-daemon # private session and system buses for the agent's lock and suspend tests
    libpsl-dev # the public suffix list, for which pages a stored site covers
    libidn2-dev # host names beyond ASCII in their ASCII form, for the same
    xclip # the clipboard tests read the X clipboard with it
    wl-clipboard # wl-copy and wl-paste: copying on a Wayland session without X
    libzxcvbn-dev # the password strength estimator of "orvanta generate --check"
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
