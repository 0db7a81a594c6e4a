#!/usr/bin/env bash
# The suite as a user gets it from `cmake --install`: installed into a fresh prefix (and once more through
# DESTDIR, which must give the same files), every desktop entry valid, then the installed tray agent started
# from its menu entry's Exec line under Xvfb with a fresh HOME. The per-user step runs by itself, Logon leads
# through the setup tool, and Options and Edit start the installed tools, which find the skin there.
# Usage: installed_suite_xvfb.sh <build folder> [folder for screenshots]
set -euo pipefail
build=$1 shots=${2:-}
key='installed key'

. "$(dirname "$0")/../helpers/xvfb_session.sh"
# The programs the agent started too, before the display they are on.
trap 'pkill -f "^$work/prefix/lib/orvanta/" 2>/dev/null || true; session_cleanup' EXIT

# Installed twice: straight into the prefix, and staged through DESTDIR; both give the same files.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install"; }
DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install with DESTDIR"
listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }
diff <(listing "$prefix") <(listing "$work/stage$prefix") >&2 || fail "DESTDIR staged other files than the prefix"

program=$prefix/lib/orvanta
expected=(
    lib/orvanta/Warden lib/orvanta/Unlocker lib/orvanta/Keysmith lib/orvanta/Ledger lib/orvanta/Tuner
    lib/orvanta/Colophon lib/orvanta/orvanta lib/orvanta/orvanta-install lib/orvanta/quickpick-host
    lib/orvanta/quickpick-regsvr lib/orvanta/libQuickpick.so lib/orvanta/skin/normalstyle/theme.ini
    lib/orvanta/skin/normalstyle/top.bmp lib/orvanta/icon/fav.ico lib/orvanta/extensions/chromium/manifest.json
    lib/orvanta/extensions/firefox/manifest.json lib/orvanta/extensions/quickpick@orvanta.org.xpi
    bin/orvanta share/applications/org.orvanta.Warden.desktop share/applications/org.orvanta.Ledger.desktop
    share/applications/org.orvanta.Tuner.desktop share/icons/hicolor/48x48/apps/org.orvanta.Warden.png
    share/icons/hicolor/16x16/apps/org.orvanta.Ledger.png share/icons/hicolor/64x64/apps/org.orvanta.Tuner.png
    share/bash-completion/completions/orvanta share/man/man1/orvanta.1.gz etc/xdg/autostart/org.orvanta.Warden.desktop
)
for file in "${expected[@]}"; do [ -e "$prefix/$file" ] || fail "not installed: $file"; done
[ "$(readlink -f "$prefix/bin/orvanta")" = "$(readlink -f "$program/orvanta")" ] || fail "bin/orvanta is not the tool"
# No build or test leftovers, and nothing of the browsers' system folders outside /usr.
find "$prefix" -name '*_tests' -o -name 'block_holder' -o -name '*.a' | grep -q . && fail "test files installed"
[ -e "$prefix/etc/xdg/orvanta/machine.reg" ] && fail "a machine registry outside the package"

for entry in "$prefix"/share/applications/*.desktop "$prefix"/etc/xdg/autostart/*.desktop; do
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    exec_line=$(sed -n '0,/^Exec=/s/^Exec=//p' "$entry") # the entry's own, before its actions'
    [ -x "$exec_line" ] || fail "$entry starts $exec_line, which is not an installed program"
done
# The agent's commands for a desktop without a tray: its entry's actions hand them to the running agent.
for action in logon logoff edit options; do
    grep -qx "Exec=$program/Warden --$action" "$prefix/share/applications/org.orvanta.Warden.desktop" ||
        fail "the agent's entry has no action --$action"
done
gzip -dc "$prefix/share/man/man1/orvanta.1.gz" | grep -q '^\.TH ORVANTA' || fail "no manual page"
gzip -dc "$prefix/share/man/man1/orvanta.1.gz" | grep -q 'export' || fail "the manual page lacks the commands"

start_display
start_tray

# The agent as the menu starts it: the Exec line of its entry, from outside the program folder.
(cd "$work" && exec $(sed -n '0,/^Exec=/s/^Exec=//p' "$prefix/share/applications/org.orvanta.Warden.desktop")) &
warden=$!
pids+=($warden)
cli=$prefix/bin/orvanta
await_agent "$cli"
grep -q "SetupPath=$program" "$HOME/Documents/Orvanta/Orvanta.ini" || fail "the per-user step did not record SetupPath"
[ -s "$XDG_CONFIG_HOME/chromium/NativeMessagingHosts/org.orvanta.quickpick.json" ] ||
    fail "the per-user step did not write the browsers' host manifests"
grep -q "\"path\": \"$program/quickpick-host\"" "$XDG_CONFIG_HOME/chromium/NativeMessagingHosts/org.orvanta.quickpick.json" ||
    fail "the host manifest does not name the installed host"

# The installed program that shows a window of this caption.
program_of() {
    local id pid
    id=$(xdotool search --onlyvisible --name "$1" | head -n 1) && pid=$(xdotool getwindowpid "$id") &&
        readlink -f "/proc/$pid/exe"
}

tray_menu 6
window "Orvanta Create Master key" installed-keysmith.png >/dev/null
[ "$(program_of "Orvanta Create Master key")" = "$(readlink -f "$program/Keysmith")" ] || fail "not the installed Keysmith"
xdotool type --delay 30 "$key"; xdotool key Tab; xdotool type --delay 30 "$key"; xdotool key Return
window "Orvanta Logon" >/dev/null
xdotool type --delay 30 "$key"; xdotool key Return
gone "Orvanta Logon"
await eval '"$cli" status | grep -q "logged on: yes"' || fail "not logged on through the installed tools"

tray_menu 4
tuner=$(window "Orvanta Options" installed-tuner.png)
[ "$(program_of "Orvanta Options")" = "$(readlink -f "$program/Tuner")" ] || fail "Options did not start the installed Tuner"
# Closed by its close box (Escape does not close it), at the right end of the skinned caption.
width=$(xdotool getwindowgeometry --shell "$tuner" | sed -n 's/^WIDTH=//p')
xdotool mousemove --window "$tuner" $((width - 18)) 12 click 1
gone "Orvanta Options"

tray_menu 5
window "Edit Orvanta" installed-ledger.png >/dev/null
[ "$(program_of "Edit Orvanta")" = "$(readlink -f "$program/Ledger")" ] || fail "Edit did not start the installed Ledger"
echo "installed: files in place, entries valid, the agent from its entry set the key, logged on, started Tuner and Ledger"
