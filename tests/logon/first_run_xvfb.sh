#!/usr/bin/env bash
# The first run for real, under Xvfb: the agent's block held, Unlocker started, the real Keysmith started by
# it, the new key typed twice, then typed into Unlocker; the session key must end up published.
# Usage: first_run_xvfb.sh <program folder> <block_holder> [folder for screenshots]
set -euo pipefail
bin=$1 holder=$2 shots=${3:-}
key='first run key'

. "$(dirname "$0")/../helpers/xvfb_session.sh"

# A program folder of our own with the real tools and the skin, installed for this user.
program=$work/program
mkdir -p "$program"
cp "$bin/Keysmith" "$bin/Unlocker" "$bin/orvanta-install" "$program/"
[ -d "$bin/skin" ] && cp -r "$bin/skin" "$program/"
"$program/orvanta-install" "$program" || fail "install"

start_display

"$holder" hold "$work/ready" &
pids+=($!)
await test -e "$work/ready" || fail "block holder did not start"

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
