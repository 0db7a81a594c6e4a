# Sourced by the end-to-end scripts that run the real programs under Xvfb: a user of their own (HOME and the XDG
# folders in a temporary folder), the display, a tray host, and the ways to find and drive windows.
# Set `shots` (a folder for screenshots, or empty) before sourcing. Gives:
#   work            the temporary folder, removed at the end
#   pids            processes to end at the end (the last started first, the display last)
#   fail MESSAGE    says what failed, the windows shown and a picture of the screen; ends the script
#   await CMD...    runs a condition until it holds, for up to 30 seconds
#   shot NAME       a picture of the whole screen into $shots, when there is a folder for them
#   start_display   an Xvfb display of its own, DISPLAY set to it
#   start_tray      a tray host (trayer) on that display, up before the call returns
#   await_agent CLI     awaits a tray agent holding the session block, as the command-line tool CLI sees it
#   start_agent FOLDER  the tray agent of that program folder, running (its block held) before the call returns
#   window CAPTION [SHOT]   the id of the window shown with that caption, given the keyboard
#   gone CAPTION    awaits that no window with the caption is shown
#   tray_menu N [SHOT]   a right click on the agent's icon, then the n-th entry of its menu (About, Help,
#                   Homepage, Options, Edit, Logon or Log off: the Help sub-menu is one entry for the arrow keys)
work=$(mktemp -d)
pids=()
session_cleanup() {
    # A process started in a session of its own (a browser) ends with its whole group, whose members may still
    # be writing into $work for a moment after the leader has gone.
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill -- "-${pids[i]}" 2>/dev/null || kill "${pids[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    for pid in "${pids[@]}"; do
        for _ in $(seq 100); do kill -0 -- "-$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL -- "-$pid" 2>/dev/null || true
    done
    rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" 2>/dev/null; } || echo "note: $work not wholly removed" >&2
}
trap session_cleanup EXIT

shot() {
    if [ -n "${shots:-}" ]; then import -window root "$shots/$1"; fi
}
fail() {
    echo "FAIL: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            echo "  window: $(xdotool getwindowname "$w" 2>/dev/null)" >&2
        done
        shot failure.png 2>/dev/null || true
    fi
    exit 1
}
await() {
    for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
    return 1
}
# await with a limit of its own, in seconds.
await_for() {
    local seconds=$1; shift
    for _ in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
    return 1
}

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CONFIG_DIRS=$work/etc-xdg
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
# Under sanitizers: the X display brings in desktop libraries with leaks of their own.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/../logon" && pwd)/lsan-x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

start_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    pids+=($!)
    await test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=:$(cat "$work/display")
}
start_tray() {
    trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 28 \
        --SetDockType false --transparent false >/dev/null 2>&1 &
    pids+=($!)
    timeout 30 xdotool search --sync --onlyvisible --class trayer >/dev/null || fail "no tray host"
}
await_agent() {
    # A minute: a loaded machine (two sanitizer builds side by side) can take that long to start it.
    for _ in $(seq 600); do "$1" status 2>/dev/null | grep -q 'tray agent: running' && return 0; sleep 0.1; done
    fail "the agent holds no session block"
}
start_agent() {
    "$1/Warden" &
    pids+=($!)
    await_agent "$1/orvanta"
}
# How many windows of the agent are shown (its icon, and its menu while open).
agent_windows() { xdotool search --onlyvisible --classname Warden 2>/dev/null | wc -l; }
window() {
    local id=''
    # A window closing during the search (a file chooser) can break one search: try again.
    for _ in 1 2 3; do
        id=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
        sleep 0.5
    done
    [ -n "$id" ] || fail "no window '$1'"
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id" 2>/dev/null || true
    # Typing starts once the window holds the keyboard (or, with a window of its own taking it, soon after:
    # then the keys go to that one, which is what the caller awaits next).
    for _ in $(seq 40); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && break; sleep 0.05; done
    if [ -n "${2:-}" ]; then shot "$2"; fi
    echo "$id"
}
gone() {
    # A search can also fail on a window that goes away while it runs: three misses in a row count.
    local misses=0
    for _ in $(seq 300); do
        if xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; then misses=0; else misses=$((misses + 1)); fi
        [ "$misses" -ge 3 ] && return 0
        sleep 0.1
    done
    fail "window '$1' stayed"
}
tray_menu() {
    local icon=''
    for _ in 1 2 3; do
        icon=$(timeout 30 xdotool search --sync --onlyvisible --classname Warden 2>/dev/null | head -n 1) &&
            [ -n "$icon" ] && break
        sleep 0.5
    done
    [ -n "$icon" ] || fail "no tray icon"
    local before
    before=$(agent_windows)
    # The menu is a window of the agent's own; it takes the keyboard as it shows. A click can be lost while a
    # window that was just answered is still closing (a loaded machine): click again.
    local shown='' tries
    for tries in 1 2 3; do
        xdotool mousemove --window "$icon" 8 8 click 3
        if await_for 10 eval '[ "$(agent_windows)" -gt "$before" ]'; then shown=yes; break; fi
    done
    [ -n "$shown" ] || fail "no menu on a right click on the tray icon"
    if [ -n "${2:-}" ]; then shot "$2"; fi
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
}

# A program folder of its own under the work folder, holding these tools of the build folder with the theme and
# icons, and the per-user install step run from it. Prints nothing; sets $program.
stage_program() {
    local from=$1 tool; shift
    program=$work/program
    mkdir -p "$program"
    for tool in "$@"; do cp "$from/$tool" "$program/" || fail "no $tool in $from"; done
    cp -r "$from/skin" "$program/"
    if [ -d "$from/icon" ]; then cp -r "$from/icon" "$program/"; fi
    "$program/orvanta-install" "$program" || fail "install"
}
# The first logon: the logon tool runs the setup tool for a new master key, then takes the key.
first_logon_through_unlocker() {
    local key=$1 unlocker
    "$program/Unlocker" &
    unlocker=$!
    window "Orvanta Create Master key" >/dev/null
    xdotool type --delay 30 "$key"; xdotool key Tab; xdotool type --delay 30 "$key"; xdotool key Return
    window "Orvanta Logon" >/dev/null
    xdotool type --delay 30 "$key"; xdotool key Return
    wait "$unlocker" || fail "the logon tool failed"
}
