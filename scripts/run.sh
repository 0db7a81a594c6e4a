#!/usr/bin/env bash
# Builds the suite into build/release/bin (the installation folder), runs the install step for this user and
# starts the tray agent Warden in the foreground, saying what runs, where its icon is and how to stop it.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
"$src/scripts/deps.sh"
"$src/scripts/build.sh" "$src/build/release" -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF
bin="$src/build/release/bin"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    cat <<MSG

The suite is built in $bin, but this shell has no display (DISPLAY is not set):
the tray agent would run with nothing to show its icon on, so it is not started.

To see it without a desktop, start a virtual display and a tray host on it first, then run this again:

    Xvfb :99 -screen 0 1280x800x24 &
    export DISPLAY=:99
    trayer --edge top --align right --widthtype request --height 24 &
    ./scripts/run.sh

(README.md, "Running a program headless or under Xvfb").
MSG
    exit 1
fi

# The per-user step: data folder, "SetupPath" and, where writable, "InstallDir" for this build.
"$bin/orvanta-install" "$bin" >/dev/null 2>&1 || true

"$bin/Warden" &
agent=$!
stopping=0
trap 'stopping=1; kill -TERM "$agent" 2>/dev/null || true' INT TERM

# A tray has taken the icon in when a window of the agent has another parent than the root window.
docked() {
    local root id parent
    root=$(xwininfo -root 2>/dev/null | awk '/Window id:/ {print $4}') || return 1
    for id in $(xdotool search --pid "$agent" 2>/dev/null); do
        parent=$(xwininfo -children -id "$id" 2>/dev/null | awk '/Parent window id:/ {print $4}')
        [ -n "$parent" ] && [ "$parent" != "$root" ] && return 0
    done
    return 1
}
where="the system tray of the desktop"
if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null && command -v xwininfo >/dev/null; then
    where=""
    deadline=$((SECONDS + 3))
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$agent" 2>/dev/null; do
        if docked; then where="the system tray on display $DISPLAY"; break; fi
        sleep 0.1
    done
fi
if [ "$stopping" = 0 ] && ! kill -0 "$agent" 2>/dev/null; then
    wait "$agent" && code=0 || code=$?
    echo "Warden ended at once (exit code $code)." >&2
    exit "$code"
fi

vault=$("$bin/orvanta" status 2>/dev/null | sed -n 's/^vault: //p' | head -n 1) || true
echo
echo "Warden, the Orvanta tray agent, is running (process $agent) from $bin."
if [ -n "$where" ]; then
    echo "Its icon is in $where: right-click it for the menu. Logon asks for a new master key the first time."
else
    echo "No system tray was found on display $DISPLAY: the agent runs without an icon for now, and the icon"
    echo "appears as soon as a tray starts (a desktop panel, or a tray host such as: trayer --edge top &)."
fi
echo "Vault: ${vault:-Orvanta/Orvanta.dbx in the documents folder}"
echo "To stop it: choose Exit in the icon's menu, or press Ctrl+C here."
echo
code=0
# A trapped Ctrl+C ends the wait early: wait on until the agent itself has ended (and wiped the block).
while kill -0 "$agent" 2>/dev/null; do wait "$agent" || code=$?; done
if [ "$stopping" = 1 ]; then
    echo "Warden stopped."
    exit 0
fi
exit "$code"
