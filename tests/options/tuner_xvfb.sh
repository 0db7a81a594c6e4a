#!/usr/bin/env bash
# The options tool across the real processes, under Xvfb with a tray host: the tray agent running and logged on,
# Tuner started from the tray menu's Options command, a backup file imported through its "User Data" page (and
# the sites and their shortcut files checked from outside), an export through the page compared with the
# command-line tool's; then on the "Master Key Manager" page the key changed, logged off and on with the new key
# from the tray menu; then the reset, after which the real logon tool leads through the setup tool to a new key.
# Usage: tuner_xvfb.sh <program folder> <block_holder (unused: the agent holds the block)> [folder for screenshots]
set -euo pipefail
bin=$1 shots=${3:-}
src=$(cd "$(dirname "$0")/../.." && pwd)
key='tuner first key' newkey='tuner second key' thirdkey='tuner third key'

. "$src/tests/helpers/xvfb_session.sh"
favorites=$XDG_DATA_HOME/orvanta/Favorites/Orvanta

program=$work/program
mkdir -p "$program"
for tool in Warden Unlocker Keysmith Tuner orvanta orvanta-install; do
    cp "$bin/$tool" "$program/" || fail "no $tool in $bin"
done
[ -e "$bin/Ledger" ] && cp "$bin/Ledger" "$program/"
cp -r "$bin/skin" "$program/"
[ -d "$bin/icon" ] && cp -r "$bin/icon" "$program/"
"$program/orvanta-install" "$program" >/dev/null || fail "install"
cli="$program/orvanta"

start_display
start_tray

start_agent "$program"

# The answer to a message box of caption "Orvanta": Return takes its default button, or the key given second.
answer() {
    window '^Orvanta$' "${1:-}" >/dev/null
    xdotool key "${2:-Return}"
    gone '^Orvanta$'
}
logged_on() { "$cli" status | grep -q "logged on: $1"; }
first_logon() { # key: the setup tool asks for a new key twice, then the logon tool takes it
    window "Orvanta Create Master key" "${2:-}" >/dev/null
    xdotool type --delay 30 "$1"; xdotool key Tab; xdotool type --delay 30 "$1"; xdotool key Return
    window "Orvanta Logon" >/dev/null
    xdotool type --delay 30 "$1"; xdotool key Return
    gone "Orvanta Logon"
}

# The first logon, from the tray menu.
tray_menu 6
first_logon "$key"
logged_on yes || fail "not logged on after the first logon"

# A backup file made by the command-line tool; the sites then leave the vault, for the import to bring back.
for site in alpha beta gamma; do
    echo "$site-pw" | "$cli" add "$site" "https://$site.example/login" --user "$site-user" --password-stdin \
        >/dev/null || fail "add $site"
done
"$cli" export "$work/sites.orva" >/dev/null || fail "export by the command-line tool"
for site in alpha beta gamma; do "$cli" rm "$site" >/dev/null || fail "rm $site"; done
[ -z "$("$cli" ls)" ] || fail "the vault is not empty before the import"

# Options from the tray menu: the real Tuner, page 0 first.
tray_menu 4
# Reached as a keyboard user reaches them: the window opens with the focus on the page's first control, "Import
# from...", followed by "Export to..."; the page list comes next in the tab order (Down there shows the next page).
window "Orvanta Options" tuner-user-data.png >/dev/null
xdotool key space # "Import from..."
window "Please Choose File Path" >/dev/null
xdotool type --delay 20 "$work/sites.orva"; xdotool key Return
answer tuner-imported.png
for site in alpha beta gamma; do
    "$cli" show "$site" --show-password | grep -qx "password: $site-pw" || fail "$site not imported"
    grep -q "^URL=https://$site.example/login" "$favorites/$site.url" || fail "no shortcut for $site"
done
if [ -e "$program/Ledger" ]; then echo "(Ledger present: the sites are also in its tree)"; fi

# Export through the page: the same bytes as the command-line tool's export. The focus came back to "Import
# from..." with the window.
window "Orvanta Options" >/dev/null
xdotool key Tab space # "Export to..."
window "Please Choose File Path" >/dev/null
xdotool type --delay 20 "$work/tuner.orva"; xdotool key Return
answer
cmp -s "$work/sites.orva" "$work/tuner.orva" || fail "the page's export differs from the command-line tool's"
[ "$(stat -c %a "$work/tuner.orva")" = 600 ] || fail "the backup file is not owner-only"
echo "Tuner from the tray menu: backup imported, sites and shortcuts in place, export identical"

# Page 1, chosen in the page list (after "Export to..." in the tab order); the old key's edit gets the focus.
window "Orvanta Options" >/dev/null
xdotool key Tab Down
window "Orvanta Options" tuner-master-key.png >/dev/null
xdotool type --delay 30 "$key"; xdotool key Tab
xdotool type --delay 30 "$newkey"; xdotool key Tab
xdotool type --delay 30 "$newkey"
shot tuner-master-key-typed.png
xdotool key Return # OK is the default button
answer tuner-changed.png

# Log off, then log on with the new key, both from the tray menu.
tray_menu 6
await logged_on no || fail "still logged on after Log off"
tray_menu 6
window "Orvanta Logon" >/dev/null
xdotool type --delay 30 "$newkey"; xdotool key Return
gone "Orvanta Logon"
logged_on yes || fail "the new key did not log on"
"$cli" show beta --show-password | grep -qx "password: beta-pw" || fail "beta unreadable after the change"
echo "master key changed on page 1; logged off and on again with the new key"

# Reset from the same window. The change emptied the three keys and put the focus in the old key's edit; OK is
# off, so New, Confirm, Clear and Reset follow in the tab order.
window "Orvanta Options" >/dev/null
xdotool key Tab Tab Tab Tab space
answer tuner-reset-question.png y # No is the default button: Y answers Yes
first_logon "$thirdkey" reset-keysmith.png
logged_on yes || fail "not logged on after the reset"
[ -z "$("$cli" ls)" ] || fail "sites left after the reset"
[ -z "$(find "$favorites" -maxdepth 1 -type f)" ] || fail "shortcut files left after the reset"
echo "reset: vault wiped, the logon tool led through the setup tool to a new key"
