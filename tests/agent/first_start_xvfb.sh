#!/usr/bin/env bash
# A new user's first start for real, under Xvfb without a window manager: the agent is started on a fresh HOME
# without the install step and before any tray exists; a tray host (trayer) comes up afterwards and the icon
# must dock in it. From the icon's menu, Logon leads through the setup tool; a wrong key's message box, once
# dismissed with Enter, must give the keyboard back to the logon window, where the right key then logs on.
# Usage: first_start_xvfb.sh <program folder> <block_holder> [folder for screenshots]
set -euo pipefail
bin=$1 holder=$2 shots=${3:-}
key='first start key'

. "$(dirname "$0")/../helpers/xvfb_session.sh"

# A program folder of our own with the real programs and the skin; no install step is run.
program=$work/program
mkdir -p "$program"
cp "$bin/Warden" "$bin/Unlocker" "$bin/Keysmith" "$program/"
[ -d "$bin/skin" ] && cp -r "$bin/skin" "$program/"

start_display

"$program/Warden" &
warden=$!
pids+=($warden)
vault=$HOME/Documents/Orvanta/Orvanta.dbx
await test -s "$vault" || fail "the agent did not open a vault on a fresh HOME"
grep -q "SetupPath=$program" "$HOME/Documents/Orvanta/Orvanta.ini" || fail "the agent did not record SetupPath"

# The agent's window that a tray has taken in (its parent is not the root window).
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
docked_icon() {
    local id parent
    for id in $(xdotool search --pid "$warden" 2>/dev/null); do
        parent=$(xwininfo -children -id "$id" 2>/dev/null | awk '/Parent window id:/ {print $4}')
        if [ -n "$parent" ] && [ "$parent" != "$root" ] && [ "$(xwininfo -id "$id" | awk '/Map State:/ {print $3}')" = IsViewable ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
docked_icon >/dev/null && fail "an icon docked without a tray"

start_tray
await docked_icon >/dev/null || fail "the icon did not dock in the tray that came up after the agent"
icon=$(docked_icon)
shot tray.png
kill -0 "$warden" || fail "the agent ended"

# The menu from a right click on the icon; Logon is its sixth item.
xdotool mousemove --window "$icon" 5 5 click 3
menu_open() { [ "$(xdotool search --onlyvisible --pid "$warden" 2>/dev/null | grep -cvx "$icon")" -gt 0 ]; }
await menu_open || fail "no menu on a right click"
shot menu.png
xdotool key Down Down Down Down Down Down Return

window "Orvanta Create Master key" >/dev/null
xdotool type --delay 40 "$key"
xdotool key Tab
xdotool type --delay 40 "$key"
xdotool key Return

logon=$(window "Orvanta Logon")
xdotool type --delay 40 "wrong key"
xdotool key Return
box_shown() { xdotool search --onlyvisible --name "Orvanta Information" >/dev/null 2>&1; }
await box_shown || fail "no message box for a wrong key"
# The box takes the keyboard as it shows.
box_has_keyboard() { xdotool search --onlyvisible --name "Orvanta Information" 2>/dev/null | grep -qx "$(xdotool getwindowfocus)"; }
await box_has_keyboard || fail "the message box did not take the keyboard"
shot message-box.png
# No window manager: the box takes the keyboard itself, and must give it back when it closes.
xdotool key Return
await eval '! box_shown' || fail "Enter did not dismiss the message box"
[ "$(xdotool getwindowfocus)" = "$logon" ] || echo "note: focus is on $(xdotool getwindowfocus), not $logon" >&2
xdotool key ctrl+a
xdotool type --delay 40 "$key"
xdotool key Return
await "$holder" check || fail "after the message box, the right key typed into the logon window did not log on"
echo "first start: the icon docked after the agent, the key set and the user logged on through the menu"
