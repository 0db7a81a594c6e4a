#!/usr/bin/env bash
# The editor across the real processes, under Xvfb with a tray host: the tray agent running, the first logon
# typed into the real logon and setup tools, sites added from outside, the tray menu's Edit command starting
# the real Ledger, a site chosen and modified by keyboard, and the vault read afterwards from outside.
# Usage: ledger_xvfb.sh <program folder> <source folder> [folder for screenshots]
set -euo pipefail
bin=$1 src=$2 shots=${3:-}
key='ledger run key'

. "$src/tests/helpers/xvfb_session.sh"

stage_program "$bin" Warden Unlocker Keysmith Ledger orvanta orvanta-install

# The tray host first, so that the agent finds a tray for its icon.
start_display
start_tray

start_agent "$program"

first_logon_through_unlocker "$key"

for site in alpha beta gamma; do
    echo "$site-pw" | "$program/orvanta" add "$site" "https://$site.example/login" --user "$site-user" \
        --password-stdin >/dev/null || fail "add $site"
done

# The tray menu's Edit.
tray_menu 5 tray-menu.png

id=$(window "Edit Orvanta" ledger.png)
# The window opens with the keyboard in the user name box; the tree comes before it in the tab order. There Home
# goes to the root row, Down to the newest site (gamma, beta, alpha); the site's boxes fill as it is selected,
# before the next key is read.
xdotool key shift+Tab Home Down Down
xdotool key Tab
xdotool key ctrl+a; xdotool type --delay 30 "beta-new-user"
xdotool key Tab
xdotool key ctrl+a; xdotool type --delay 30 "beta-new-pw"
shot ledger-typed.png
xdotool key Return               # Modify is the default button
msg=$(timeout 20 xdotool search --sync --onlyvisible --name '^Orvanta$' | head -n 1) || fail "no message box"
shot ledger-modified.png
xdotool windowactivate --sync "$msg" 2>/dev/null || true
xdotool key Return
xdotool windowactivate --sync "$id" 2>/dev/null || true
xdotool key Escape
gone "Edit Orvanta"

shown=$("$program/orvanta" show beta --show-password) || fail "show beta"
grep -qx 'user: beta-new-user' <<<"$shown" || fail "the user name was not stored: $shown"
grep -qx 'password: beta-new-pw' <<<"$shown" || fail "the password was not stored: $shown"
for site in alpha gamma; do
    "$program/orvanta" show "$site" --show-password | grep -qx "password: $site-pw" || fail "$site changed"
done
echo "the tray menu's Edit started Ledger; beta modified by keyboard and stored"
