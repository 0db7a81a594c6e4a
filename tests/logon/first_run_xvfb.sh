#!/usr/bin/env bash
# The first run for real, under Xvfb: the agent's block held, Unlocker started, the real Keysmith started by
# it, the new key typed twice, then typed into Unlocker; the session key must end up published.
# Usage: first_run_xvfb.sh <program folder> <block_holder> [folder for screenshots]
set -euo pipefail
bin=$1 holder=$2 shots=${3:-}
key='first run key'

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CONFIG_DIRS=$work/etc-xdg
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
# Under sanitizers: the X display brings in desktop libraries with leaks of their own.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan-x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# A program folder of our own with the real tools and the skin, installed for this user.
program=$work/program
mkdir -p "$program"
cp "$bin/Keysmith" "$bin/Unlocker" "$bin/orvanta-install" "$program/"
[ -d "$bin/skin" ] && cp -r "$bin/skin" "$program/"
"$program/orvanta-install" "$program" || fail "install"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

"$holder" hold "$work/ready" &
pids+=($!)
for _ in $(seq 100); do [ -e "$work/ready" ] && break; sleep 0.1; done
[ -e "$work/ready" ] || fail "block holder did not start"

# Finds the window with this caption, gives it the keyboard and, when asked, takes its picture.
window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1) || fail "no window '$1'"
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    # Typing starts once the window holds the keyboard focus.
    for _ in $(seq 100); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && break; sleep 0.05; done
    if [ -n "$shots" ] && [ -n "${2:-}" ]; then import -window "$id" "$shots/$2"; fi
    echo "$id"
}

"$program/Unlocker" &
unlocker=$!
pids+=($unlocker)

window "Orvanta Create Master key" keysmith.png >/dev/null
xdotool type --delay 40 "$key"
xdotool key Tab
xdotool type --delay 40 "$key"
xdotool key Return

window "Orvanta Logon" unlocker.png >/dev/null
xdotool type --delay 40 "$key"
xdotool key Return

code=0
timeout 20 tail --pid="$unlocker" -f /dev/null || fail "Unlocker did not end"
wait "$unlocker" || code=$?
[ "$code" -eq 0 ] || fail "Unlocker ended with $code"
"$holder" check || fail "the session key was not published"
echo "first run: key set, logged on, session key published"
