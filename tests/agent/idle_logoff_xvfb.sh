#!/usr/bin/env bash
# Log-off after a time without input, for real: the agent on an Xvfb display (idle time from the X screen-saver
# extension) with idle log-off after one minute. While xdotool moves the pointer for longer than that minute
# the session stays; once the input stops the block is zeroed.
# Usage: idle_logoff_xvfb.sh <program folder> <block_holder>
set -euo pipefail
bin=$1 holder=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
shots=

. "$src/tests/helpers/xvfb_session.sh"

# A session bus of its own, so that no desktop's idle monitor of the machine answers instead of the display.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus-address" 4>"$work/bus-pid"
pids+=("$(cat "$work/bus-pid")")
export DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus-address")
unset XDG_SESSION_TYPE

mkdir -p "$XDG_CONFIG_HOME/orvanta"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvanta]\r\n"IdleLogoffMinutes"=dword:00000001\r\n' \
    >"$XDG_CONFIG_HOME/orvanta/user.reg"

start_display
start_agent "$bin"
"$holder" publish || fail "could not log on"

# Input every second, for longer than the idle time: the session stays.
pointer=0
until_second=$((SECONDS + 75))
while [ "$SECONDS" -lt "$until_second" ]; do
    pointer=$(((pointer + 1) % 2))
    xdotool mousemove $((100 + pointer * 200)) 300
    "$holder" check || fail "logged off while the pointer moved"
    sleep 1
done

# No more input: the agent logs off (it looks at least every half minute).
for _ in $(seq 1500); do
    "$holder" check || break
    sleep 0.1
done
"$holder" check && fail "still logged on after well over a minute without input"
kill -0 "${pids[-1]}" 2>/dev/null || fail "the agent ended instead of logging off"
echo "idle log-off: kept while the pointer moved, logged off once the input stopped"
