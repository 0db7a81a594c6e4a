#!/usr/bin/env bash
# The editor across the real processes, under Xvfb with a tray host: the tray agent running, the first logon
# typed into the real logon and setup tools, sites added from outside, the tray menu's Edit command starting
# the real Ledger, a site chosen and modified by keyboard, and the vault read afterwards from outside.
# Usage: ledger_xvfb.sh <program folder> <source folder> [folder for screenshots]
set -euo pipefail
bin=$1 src=$2 shots=${3:-}
key='ledger run key'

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
export LSAN_OPTIONS="suppressions=$src/tests/logon/lsan-x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

program=$work/program
mkdir -p "$program"
for tool in Warden Unlocker Keysmith Ledger orvanta orvanta-install; do
    cp "$bin/$tool" "$program/" || fail "no $tool in $bin"
done
cp -r "$bin/skin" "$program/"
[ -d "$bin/icon" ] && cp -r "$bin/icon" "$program/"
"$program/orvanta-install" "$program" || fail "install"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

# The tray host first, so that the agent finds a tray for its icon.
trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 28 \
    --SetDockType false --transparent false >/dev/null 2>&1 &
pids+=($!)
timeout 20 xdotool search --sync --onlyvisible --class trayer >/dev/null || fail "no tray host"

"$program/Warden" &
pids+=($!)
for _ in $(seq 200); do "$program/orvanta" status 2>/dev/null | grep -q 'tray agent: running' && break; sleep 0.1; done
"$program/orvanta" status | grep -q 'tray agent: running' || fail "the agent holds no session block"

# Finds the window with this caption, gives it the keyboard and, when asked, takes its picture.
window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1) || fail "no window '$1'"
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id" 2>/dev/null || true
    sleep 0.5
    if [ -n "$shots" ] && [ -n "${2:-}" ]; then import -window root "$shots/$2"; fi
    echo "$id"
}

# The first logon: the logon tool runs the setup tool for a new master key, then takes the key.
"$program/Unlocker" &
unlocker=$!
window "Orvanta Create Master key" >/dev/null
xdotool type --delay 30 "$key"; xdotool key Tab; xdotool type --delay 30 "$key"; xdotool key Return
window "Orvanta Logon" >/dev/null
xdotool type --delay 30 "$key"; xdotool key Return
wait "$unlocker" || fail "the logon tool failed"

for site in alpha beta gamma; do
    echo "$site-pw" | "$program/orvanta" add "$site" "https://$site.example/login" --user "$site-user" \
        --password-stdin >/dev/null || fail "add $site"
done

# The tray menu: a right click on the agent's icon in the tray, then Edit (About, Homepage, Options, Edit: the
# Help entry is a sub-menu the arrow keys also pass).
icon=$(timeout 20 xdotool search --sync --onlyvisible --classname Warden | head -n 1) || fail "no tray icon"
xdotool mousemove --window "$icon" 8 8 click 3
sleep 1
[ -n "$shots" ] && import -window root "$shots/tray-menu.png"
for _ in 1 2 3 4 5; do xdotool key Down; done
xdotool key Return

id=$(window "Edit Orvanta" ledger.png)
# A click on the root row gives the tree the keyboard; Down goes to the newest site (gamma, beta, alpha).
xdotool mousemove --window "$id" 70 56 click 1
sleep 0.3
xdotool key Down Down
sleep 0.3
xdotool key Tab
xdotool key ctrl+a; xdotool type --delay 30 "beta-new-user"
xdotool key Tab
xdotool key ctrl+a; xdotool type --delay 30 "beta-new-pw"
[ -n "$shots" ] && import -window root "$shots/ledger-typed.png"
xdotool key Return               # Modify is the default button
msg=$(timeout 20 xdotool search --sync --onlyvisible --name '^Orvanta$' | head -n 1) || fail "no message box"
[ -n "$shots" ] && import -window root "$shots/ledger-modified.png"
xdotool windowactivate --sync "$msg" 2>/dev/null || true
xdotool key Return
xdotool windowactivate --sync "$id" 2>/dev/null || true
xdotool key Escape
for _ in $(seq 100); do xdotool search --onlyvisible --name "Edit Orvanta" >/dev/null 2>&1 || break; sleep 0.1; done

shown=$("$program/orvanta" show beta --show-password) || fail "show beta"
grep -qx 'user: beta-new-user' <<<"$shown" || fail "the user name was not stored: $shown"
grep -qx 'password: beta-new-pw' <<<"$shown" || fail "the password was not stored: $shown"
for site in alpha gamma; do
    "$program/orvanta" show "$site" --show-password | grep -qx "password: $site-pw" || fail "$site changed"
done
echo "the tray menu's Edit started Ledger; beta modified by keyboard and stored"
