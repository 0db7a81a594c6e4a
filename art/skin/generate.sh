#!/bin/sh
# Regenerates the default theme and the shortcut icon from the generator program given as $1.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
QT_QPA_PLATFORM=offscreen "$1" "$root/skin/normalstyle" "$tmp"
convert "$tmp/fav-16.png" "$tmp/fav-24.png" "$tmp/fav-32.png" "$tmp/fav-48.png" "$tmp/fav-256.png" \
    "$root/skin/icon/fav.ico"
