#!/usr/bin/env bash
# A desktop log-out as the agent sees it, for real: the agent runs on an Xvfb display with a session key
# published, then the X server goes away. The window system then ends the process by exit(); the session key
# must be gone from the block file before the process is.
# Usage: display_loss_xvfb.sh <Warden> <block_holder>
set -euo pipefail
warden=$1 holder=$2

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CONFIG_DIRS=$work/etc-xdg
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME/Documents/Orvanta" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR" "$HOME/Documents/Orvanta"
unset QT_QPA_PLATFORM
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../logon" && pwd)/lsan-x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
block="$XDG_RUNTIME_DIR/{7C4F629C-1895-442e-A5CE-42CBBAA1DC1E}"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
pids+=($xvfb)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

"$warden" 2>"$work/warden.err" &
agent=$!
pids+=($agent)
published=
for _ in $(seq 200); do
    if "$holder" publish; then published=1; break; fi
    kill -0 "$agent" 2>/dev/null || break
    sleep 0.1
done
[ -n "$published" ] || { cat "$work/warden.err" >&2; fail "the agent did not take the session key"; }
"$holder" check || fail "not logged on"
cmp -s -n 1024 "$block" /dev/zero && fail "the block file holds no key while logged on"

kill -9 "$xvfb"
code=0
timeout 30 tail --pid="$agent" -f /dev/null || fail "the agent did not end when its display went away"
wait "$agent" || code=$?
grep -q "X11 connection broke" "$work/warden.err" || { cat "$work/warden.err" >&2; fail "the agent ended for another reason"; }
cmp -s -n 1024 "$block" /dev/zero || { od -An -tx1 -N 32 "$block" >&2; fail "the session key stayed in the block file"; }
echo "display lost: the agent ended (code $code) and the block file is all zero"
