# Sourced by the end-to-end scripts that drive a real browser with the Orvanta extension: a throwaway profile of
# the test's user (HOME and the XDG folders already set), the extension side-loaded from the program folder, and
# the browser started in a process group of its own. A second start reuses the profile (a browser restart).
# Before start_browser, a caller may set:
#   chromium_flags  an array of extra command-line options for Chromium
#   firefox_prefs   extra user.js lines for Firefox
# Gives:
#   start_browser chromium|firefox PROGRAM_FOLDER LOG   starts it on $DISPLAY; sets window_class and browser_pid
#   stop_browser    ends the browser started last and waits until it is gone
# and the drivers of the login site (tests/browserhost/login_server.py) and of the host's windows:
#   count TEXT FILE, has TEXT [N] (in $site_log), replies TEXT and has_reply TEXT [N] (the host's replies in
#   $ORVANTA_HOST_LOG), browser_window, have_menu and no_menu (the host's own windows), long_await and
#   short_await (90 and 10 seconds), keys KEY... (to the browser's page), press_until KEY CONDITION...,
#   open_tab ADDRESS "PORT PATH" (a new tab, loaded), question_shown and answer_question KEY...
#   begin_login_test KEY   the common start of a test against the login site (below)
# Uses $work, $pids, fail (or the function named by $fail_with) and step from the sourcing script.

# The suite installed from $bin, a stand-in tray agent ($holder) holding the session block, the master key KEY
# (through $favorites_tool) and the login site on 127.0.0.1, whose five ports it reads into A B C D E. Sets step,
# log (the browser's), site_log, ORVANTA_HOST_LOG and fail_login (the site's, the host's and the browser's logs,
# then fail), which the drivers below report through.
begin_login_test() {
    export XDG_CACHE_HOME=$work/cache LC_ALL=C.UTF-8
    mkdir -p "$XDG_CACHE_HOME"
    unset BROWSER XDG_CURRENT_DESKTOP DESKTOP_SESSION
    started=$(date +%s.%N)
    log=$work/browser.log
    export ORVANTA_HOST_LOG=$work/host.log
    site_log=$work/site.log
    touch "$site_log"
    fail_with=fail_login
    "$bin/orvanta-install" "$bin" >/dev/null || fail_login "install"
    "$holder" hold "$work/holder-ready" &
    pids+=($!)
    await test -s "$work/holder-ready" || fail_login "no session block"
    key=$1
    "$favorites_tool" setkey "$key" || fail_login "setting the master key"
    python3 "$(dirname "${BASH_SOURCE[0]}")/../browserhost/login_server.py" "$site_log" "$work/ports" 5 &
    pids+=($!)
    await test -s "$work/ports" || fail_login "the login site did not start"
    read -r A B C D E <"$work/ports"
}
step() { awk -v a="$started" -v b="$(date +%s.%N)" -v m="$*" 'BEGIN { printf "[%5.1fs] %s\n", b - a, m }'; }
fail_login() {
    { echo "--- site log"; cat "$site_log"; } >&2
    [ -f "$ORVANTA_HOST_LOG" ] && { echo "--- host log"; cat "$ORVANTA_HOST_LOG"; } >&2
    { echo "--- browser log (tail)"; grep -av 'dbus\|^$' "$log" | tail -n 20; } >&2 || true
    fail "($browser) $*"
}

start_browser() {
    local browser=$1 bin=$2 log=$3
    case $browser in
    chromium)
        # CI runs as root, where Chromium's sandbox cannot start. The profile is the default one of this user,
        # where the install step wrote the host manifest.
        setsid chromium --no-sandbox --user-data-dir="$XDG_CONFIG_HOME/chromium" --no-first-run \
            --no-default-browser-check --disable-gpu --password-store=basic --disable-background-networking \
            --load-extension="$bin/extensions/chromium" --window-position=0,0 --window-size=1000,700 \
            ${chromium_flags[@]+"${chromium_flags[@]}"} about:blank >>"$log" 2>&1 &
        browser_pid=$!
        window_class=chromium
        ;;
    firefox)
        local profile=$work/firefox-profile
        mkdir -p "$profile/extensions"
        cp "$bin/extensions/quickpick@orvanta.org.xpi" "$profile/extensions/"
        cat >"$profile/user.js" <<PREFS
user_pref("xpinstall.signatures.required", false);
user_pref("extensions.autoDisableScopes", 0);
user_pref("extensions.enabledScopes", 15);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.disabledForTesting", true);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("extensions.webextensions.remote", true);
user_pref("browser.warnOnQuitShortcut", false);
user_pref("browser.warnOnQuit", false);
${firefox_prefs:-}
PREFS
        setsid firefox-esr --no-remote --profile "$profile" --width 1000 --height 700 about:blank >>"$log" 2>&1 &
        browser_pid=$!
        window_class=firefox
        ;;
    *) fail "unknown browser $browser" ;;
    esac
    pids+=("$browser_pid")
}

stop_browser() {
    # Quit as a user does, so that the browser writes its profile out (Firefox need not write its recent
    # settings at a TERM); Chromium's own shutdown runs at TERM.
    if [ "$window_class" = firefox ]; then
        keys ctrl+q
    else
        kill -- "-$browser_pid" 2>/dev/null || kill "$browser_pid" 2>/dev/null || true
    fi
    # The browser's processes leave one by one; the next start needs the profile's lock freed.
    for _ in $(seq 300); do kill -0 -- "-$browser_pid" 2>/dev/null || return 0; sleep 0.1; done
    kill -KILL -- "-$browser_pid" 2>/dev/null || true
}

count() {
    local n
    n=$(grep -c -- "$1" "$2" 2>/dev/null) || true
    echo "${n:-0}"
}
replies() { count "quickpick-host: reply $1" "$ORVANTA_HOST_LOG"; }
has() { [ "$(count "$1" "$site_log")" -ge "${2:-1}" ]; }
has_reply() { [ "$(replies "$1")" -ge "${2:-1}" ]; }
browser_window() { xdotool search --onlyvisible --class "$window_class" 2>/dev/null | tail -n 1; }
menu_window() { xdotool search --onlyvisible --classname quickpick-host 2>/dev/null | head -n 1; }
have_menu() { [ -n "$(menu_window)" ]; }
no_menu() { [ -z "$(menu_window)" ]; }
long_await() { for _ in $(seq 900); do "$@" && return 0; sleep 0.1; done; return 1; }
short_await() { for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done; return 1; }

# Keys go to the browser window, with the pointer over its page.
keys() {
    local win
    win=$(browser_window)
    xdotool mousemove --window "$win" 500 400 2>/dev/null || true
    xdotool windowfocus "$win" 2>/dev/null || true
    xdotool key --window "$win" --clearmodifiers "$@" 2>/dev/null || xdotool key --clearmodifiers "$@"
}
# Presses the key until the awaited condition holds (a browser may take its keys a little after its window or
# page appears, and a key pressed while the page is still loading may be lost).
press_until() {
    local key=$1 tries; shift
    # Twenty seconds for each: a second press while the first is still being answered would be a second request.
    for tries in 1 2 3 4 5; do
        keys "$key"
        for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
        step "no answer to $key yet, pressed again"
    done
    return 1
}
# A new tab with the address, loaded (the address typed again into the address bar, Ctrl+L, until it loads).
open_tab() {
    local address=$1 path=$2 before tries
    before=$(count "LOADED $path" "$site_log")
    keys ctrl+t
    for tries in 1 2 3 4; do
        keys ctrl+l
        xdotool type --delay 20 "$address"
        xdotool key Return
        short_await has "LOADED $path" $((before + 1)) && return 0
        step "$address not loaded yet, typed again"
    done
    "${fail_with:-fail}" "the page $address did not load"
}
question_shown() { xdotool search --onlyvisible --name '^Orvanta$' >/dev/null 2>&1; }
# Answers the host's question ("Orvanta") with these keys, again while it stays open: the browser can take the
# keyboard back just after the question was given it, and then the keys reach the browser.
answer_question() {
    local tries misses
    for tries in 1 2 3; do
        window '^Orvanta$' >/dev/null
        xdotool key "$@"
        misses=0
        for _ in $(seq 100); do
            if question_shown; then misses=0; else misses=$((misses + 1)); fi
            [ "$misses" -ge 3 ] && return 0
            sleep 0.1
        done
        step "the question is still open: answered again"
    done
    "${fail_with:-fail}" "the question stayed open"
}
