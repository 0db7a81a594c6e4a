#!/usr/bin/env bash
# The Orvanta button in a real browser under Xvfb, end to end: the suite installed for a throwaway user (library
# registered, host manifests written), sites written by the real site table, the extension side-loaded into a
# throwaway profile. The shortcut Alt+Shift+U opens the host's menu, sites in name order; choosing a site must
# send its stored address back to the browser (the desktop's https handler, a stand-in registered through the
# XDG defaults, gets nothing). A site added while the window is open is in its next menu. Then, with the sites
# deleted, a new window's button shows an empty menu that opens nothing.
# Usage: browser_e2e.sh chromium|firefox <program folder> <site_favorites> [folder for screenshots]
set -euo pipefail
browser=$1 bin=$2 favorites_tool=$3 shots=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
pids=()
cleanup() {
    # The browsers run in process groups of their own: end each group we started.
    for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "${KEEP_WORK:-}" ]; then echo "work folder kept: $work"; else rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" 2>/dev/null; } || true; fi
}
trap cleanup EXIT
fail() {
    echo "FAIL ($browser): $*" >&2
    [ -f "$work/host.log" ] && { echo "--- host log"; cat "$work/host.log"; } >&2
    [ -f "$work/browser.log" ] && { echo "--- browser log (tail)"; grep -av 'dbus\|^$' "$work/browser.log" | tail -n 30; } >&2
    exit 1
}
started=$(date +%s.%N)
step() { awk -v a="$started" -v b="$(date +%s.%N)" -v m="$*" 'BEGIN { printf "[%5.1fs] %s\n", b - a, m }'; }

# Polls the command until it succeeds or the seconds run out.
await() {
    local seconds=$1; shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CONFIG_DIRS=$work/etc-xdg
export XDG_RUNTIME_DIR=$work/run XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM BROWSER XDG_CURRENT_DESKTOP DESKTOP_SESSION WAYLAND_DISPLAY
export LC_ALL=C.UTF-8
# Under sanitizers: the X display brings in desktop libraries with leaks of their own.
export LSAN_OPTIONS="suppressions=$here/../logon/lsan-x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

"$bin/orvanta-install" "$bin" || fail "install"
"$favorites_tool" add Bank https://bank.example/login Mail https://mail.example/ "News & Weather" \
    https://news.example/today || fail "writing the sites"
shortcuts=$XDG_DATA_HOME/orvanta/Favorites/Orvanta

# The stand-in address handler, the desktop's default for https.
opened=$work/opened.txt
cat >"$work/opener" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >>'$opened'
SCRIPT
chmod +x "$work/opener"
mkdir -p "$XDG_DATA_HOME/applications"
cat >"$XDG_DATA_HOME/applications/orvanta-test-opener.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Test opener
Exec=$work/opener %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
DESKTOP
cat >"$XDG_CONFIG_HOME/mimeapps.list" <<LIST
[Default Applications]
x-scheme-handler/http=orvanta-test-opener.desktop
x-scheme-handler/https=orvanta-test-opener.desktop
LIST

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
await 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

log=$work/browser.log
# The host's messages (its replies among them), whichever browser starts it.
export ORVANTA_HOST_LOG=$work/host.log
# shellcheck source=../helpers/browser_session.sh
source "$here/../helpers/browser_session.sh"
start_browser "$browser" "$bin" "$log"
step "started $browser"

replies() {
    local count
    count=$(grep -c "quickpick-host: reply {\"type\":\"$1\"" "$ORVANTA_HOST_LOG" 2>/dev/null) || true
    echo "${count:-0}"
}
has_replies() { [ "$(replies "$1")" -ge "$2" ]; }
browser_window() { xdotool search --onlyvisible --class "$window_class" 2>/dev/null | tail -n 1; }
menu_window() { xdotool search --onlyvisible --classname quickpick-host 2>/dev/null | head -n 1; }
have_menu() { [ -n "$(menu_window)" ]; }
no_menu() { [ -z "$(menu_window)" ]; }

await 60 has_replies opened 1 || fail "the host never opened a button"
await 30 test -n "$(browser_window)" || fail "no $browser window"
step "button opened for the first window"
if grep -q 'quickpick-host: reply {"error"' "$ORVANTA_HOST_LOG"; then fail "the host answered with an error"; fi

# Presses the shortcut in the browser window until the menu shows (a browser may take its keys a little
# after its window maps).
show_menu() {
    local win
    win=$(browser_window)
    xdotool mousemove --window "$win" 500 350
    xdotool windowfocus "$win" 2>/dev/null || true
    local tries
    for tries in 1 2 3 4 5 6; do
        xdotool key --window "$win" --clearmodifiers alt+shift+u 2>/dev/null || xdotool key alt+shift+u
        await 10 have_menu && return 0
    done
    return 1
}

# The menu lists the sites in name order: Bank, Mail, News & Weather. The arrow keys reach the n-th item.
choose() {
    local n=$1 i
    for ((i = 0; i <= n; i++)); do xdotool key --clearmodifiers Down; done
    xdotool key --clearmodifiers Return
}
show_menu || fail "the menu did not show"
step "menu shown"
[ -n "$shots" ] && import -window root "$shots/$browser-menu.png"
choose 1
# The chosen site goes back to this browser (a new tab at its stored address, without the shortcut's checksum),
# not to the desktop's handler.
visited() { grep -qF "quickpick-host: reply {\"type\":\"clicked\",\"visit\":{\"address\":\"$1\",\"site\":\"$2\"}" "$ORVANTA_HOST_LOG"; }
await 10 visited https://mail.example/ Mail || fail "the host did not send Mail back to the browser"
await 10 no_menu || fail "the menu stayed open"
step "site sent back to the browser"
[ ! -s "$opened" ] || fail "the desktop's handler got '$(cat "$opened")'"
await 10 has_replies clicked 1 || fail "no reply to the click"

# A site added while the window is open is in the very next menu of the same window, in its place by name.
"$favorites_tool" add library https://library.example/ || fail "adding a site"
show_menu || fail "the menu did not show again"
[ -n "$shots" ] && import -window root "$shots/$browser-menu-added.png"
choose 1
await 10 visited https://library.example/ library || fail "the host did not send the added site back"
await 10 no_menu || fail "the menu stayed open"
[ ! -s "$opened" ] || fail "the desktop's handler got '$(cat "$opened")'"
await 10 has_replies clicked 2 || fail "no reply to the second click"
step "the added site was in the next menu"

# No sites: a new window gets a button of its own, whose menu is empty and opens nothing.
"$favorites_tool" clear || fail "deleting the sites"
[ -z "$(ls -A "$shortcuts")" ] || fail "shortcut files left after deleting the sites"
# The new tab of the last choice may still hold the keyboard, or no window at all after the menu closed: give
# the browser window the focus before each try.
new_window() {
    local before win tries
    before=$(replies opened)
    for tries in 1 2 3; do
        win=$(browser_window)
        xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" 2>/dev/null || true
        xdotool key --window "$win" --clearmodifiers ctrl+n 2>/dev/null || xdotool key --clearmodifiers ctrl+n
        await 10 has_replies opened $((before + 1)) && return 0
    done
    return 1
}
windows_before=$(xdotool search --onlyvisible --class "$window_class" 2>/dev/null | wc -l)
new_window || fail "the host never opened a button for the new window ($windows_before browser windows before, $(xdotool search --onlyvisible --class "$window_class" 2>/dev/null | wc -l) after; focus on $(xdotool getwindowfocus getwindowname 2>/dev/null))"
step "button opened for the second window"
show_menu || fail "the empty menu did not show"
[ -n "$shots" ] && import -window root "$shots/$browser-empty-menu.png"
xdotool key Escape
await 10 no_menu || fail "the empty menu stayed open"
await 10 has_replies clicked 3 || fail "no reply to the third click"
[ ! -s "$opened" ] || fail "the empty menu opened something: $(cat "$opened")"
[ "$(grep -c '"visit"' "$ORVANTA_HOST_LOG")" -eq 2 ] || fail "the empty menu sent something back to the browser"
if grep -q 'quickpick-host: reply {"error"' "$ORVANTA_HOST_LOG"; then fail "the host answered with an error"; fi
step "empty menu opened nothing"
echo "$browser: the menus sent Mail and the added site back to the browser; the empty menu opened nothing"
