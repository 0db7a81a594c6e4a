#!/usr/bin/env bash
# Saving a login the user submits, in a real browser under Xvfb, end to end: the suite installed for a throwaway
# user, a stand-in tray agent holding the session block, a master key, an empty vault, a small login site on
# 127.0.0.1 (each port its own origin) and the extension side-loaded into a throwaway profile.
#   - Saving is off until the user ticks "Offer to save logins" in the button's context menu (reached by keyboard)
#     and allows the browser's request for access to web pages (answered by keyboard too).
#   - A login submitted on a new site brings up the host's question; Save stores it (the command-line tool shows
#     the submitted values), and the button's menu then opens the site in a new tab that is filled at once (the
#     access now granted), and sent by the user it asks nothing (the values are the stored ones).
#   - Another password for the same user name asks to update; so does a password change form, with the new one.
#   - "Never for this site" is remembered: the next login there asks nothing, and `orvanta never ls` lists it.
#   - A two-page login (user name, then password) is saved as one site.
#   - Logged off, the logon tool comes first, then the question.
#   - The choice survives a browser restart; unticked, a submitted login goes nowhere.
# Usage: save_e2e.sh chromium|firefox <program folder> <site_favorites> <block_holder> [folder for screenshots]
set -euo pipefail
browser=$1 bin=$2 favorites_tool=$3 holder=$4 shots=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../helpers/xvfb_session.sh
source "$here/../helpers/xvfb_session.sh"
# shellcheck source=../helpers/browser_session.sh
source "$here/../helpers/browser_session.sh"
# The suite, a tray agent's session block, the master key and the login site.
begin_login_test 'Save test master key 9'
cli=$bin/orvanta

start_display
# Chromium shows an extension's button in the toolbar once the user pins it (a display choice of the profile,
# made here beforehand; Firefox shows it in its extensions panel), and its own password saving is off.
mkdir -p "$XDG_CONFIG_HOME/chromium/Default"
cat >"$XDG_CONFIG_HOME/chromium/Default/Preferences" <<'PREFS'
{"extensions": {"pinned_extensions": ["fpjhejkedlkcjbfomdkchelijgplbdbf"]},
 "credentials_enable_service": false, "profile": {"password_manager_enabled": false}}
PREFS
chromium_flags=(--disable-features=AutofillServerCommunication,PasswordManagerOnboarding,HttpsUpgrades
    --disable-save-password-bubble)
firefox_prefs='user_pref("signon.rememberSignons", false);
user_pref("network.proxy.type", 0);
user_pref("dom.security.https_first", false);
user_pref("dom.security.https_first_schemeless", false);'
start_browser "$browser" "$bin" "$log"
step "started $browser"
long_await has_reply '{"type":"opened"' || fail_login "the host never opened a button"
await test -n "$(browser_window)" || fail_login "no $browser window"

# The browser's own menus, panels and prompts are no windows of their own to await (Chromium draws them inside
# its window): a key that opens or closes one is followed by a change of the screen.
screen() { import -silent -window root rgb:- | md5sum; }
changed_from() { [ "$(screen)" != "$1" ]; }
# The screen the same at two looks in a row: what a key opened has finished drawing.
last_look=''
settled() {
    local now
    now=$(screen)
    [ "$now" = "$last_look" ] && return 0
    last_look=$now
    return 1
}
# Presses the keys, then awaits a change of the screen and its end.
keys_then_change() {
    local before
    before=$(screen)
    xdotool key --clearmodifiers "$@"
    short_await changed_from "$before" || fail_login "nothing changed at $*"
    last_look=''
    short_await settled || fail_login "the screen kept changing after $*"
}
shown_windows() { xdotool search --onlyvisible --class "$window_class" 2>/dev/null | sort; }
# A window shown that was not while the extension's menu was open (Firefox keeps its menus' windows).
menu_windows=''
new_window() { comm -13 <(echo "$menu_windows") <(shown_windows) | grep -q .; }
browser_windows() { xdotool search --onlyvisible --class "$window_class" 2>/dev/null | wc -l; }
more_windows() { [ "$(browser_windows)" -gt "$1" ]; }
no_more_windows() { [ "$(browser_windows)" -le 1 ]; }
# Ticks or unticks "Offer to save logins" in the button's own context menu, by keyboard.
toggle_saving() {
    keys Escape
    case $browser in
    chromium)
        # The toolbar (Alt+Shift+T) from its end: the browser's menu, the profile, the extensions menu and the
        # button. The menu key opens the button's context menu, where "O" takes the only item so named that can
        # be chosen (the extension's name above it is a heading).
        keys alt+shift+t
        xdotool key End Left Left Left
        keys_then_change shift+F10
        keys_then_change o
        ;;
    firefox)
        # The extensions button after the address field's group (on an empty tab, where the field shows no
        # buttons of a page), its panel, the extension's context menu: each a window of Firefox's own. A key
        # pressed while the browser still settles can go astray: then the way is taken again.
        local tries
        for tries in 1 2 3; do
            keys Escape
            keys ctrl+l
            xdotool key Tab Right Return
            if short_await more_windows 1; then
                xdotool key shift+F10
                if short_await more_windows 2; then
                    keys_then_change Down
                    menu_windows=$(shown_windows)
                    xdotool key Return
                    return 0
                fi
            fi
            step "the extension's menu did not open: again"
            xdotool key Escape Escape
        done
        fail_login "the extension's menu did not open"
        ;;
    esac
}
# The browser's request for access to all web pages, allowed by keyboard (Chromium's dialog starts on Deny).
allow_access() {
    case $browser in
    chromium)
        shot "$browser-save-permission.png"
        keys_then_change Tab Return
        ;;
    firefox)
        # Firefox asks in a window of its own, shown once the extension's request arrives. A key pressed while
        # the browser still settles its new tab can miss the panel: then the menu is gone through again.
        # Firefox's first request for access after a start does not come up (it answers no at once, and the item
        # stays unticked): as a user would, the test ticks it again.
        local tries
        for tries in 1 2 3; do
            short_await new_window && break
            [ "$tries" -lt 3 ] || fail_login "Firefox did not ask for access to web pages"
            step "no question from Firefox: the item ticked again"
            toggle_saving
        done
        shot "$browser-save-permission.png"
        # Its buttons take no keys for a moment after it shows (against tricked clicks): Allow again until it goes.
        for tries in 1 2 3 4 5; do
            xdotool key alt+a
            for _ in $(seq 20); do new_window || break 2; sleep 0.1; done
        done
        if new_window; then fail_login "Firefox's question stayed"; fi
        ;;
    esac
}
# Types into the fields of the page just loaded, from its first one, and sends the form with Return.
fill_in() {
    local i
    keys Tab
    for ((i = 1; i <= $#; i++)); do
        [ "$i" -eq 1 ] || xdotool key Tab
        xdotool type --delay 20 "${!i}"
    done
    xdotool key Return
}
# The host's replies to save messages with this result, at least N of them.
saved_replies() {
    grep 'quickpick-host: reply {' "$ORVANTA_HOST_LOG" | grep '"type":"saved"' | grep -c "\"result\":\"$1\""
}
saved_reply() { [ "$(saved_replies "$1" || true)" -ge "${2:-1}" ]; }
question_window() { xdotool search --onlyvisible --classname quickpick-host 2>/dev/null | head -n 1; }
have_question() { [ -n "$(question_window)" ]; }
show() { "$cli" show "$1" --show-password 2>&1; }

# 1. Turned on, by keyboard, from the empty first tab; the browser asks for access to web pages, and the user
#    allows it.
toggle_saving
allow_access
step "saving turned on"

# 2. A login on a new site: the host's question, Save; the command-line tool shows the values.
open_tab "http://127.0.0.1:$A/account" "$A /account"
fill_in 'newcomer' 'first pw 1'
long_await has "POST $A /account login=newcomer&secret=first+pw+1&signin=1" || fail_login "the login was not sent"
long_await have_question || fail_login "no question for a new site"
window '^Orvanta$' "$browser-save-question.png" >/dev/null
answer_question Return
long_await saved_reply saved || fail_login "Save did not save"
site=$(grep '"result":"saved"' "$ORVANTA_HOST_LOG" | grep -o '"site":"[^"]*"' | head -n 1 | cut -d'"' -f4)
[ "$site" = 127.0.0.1 ] || fail_login "the site was saved as '$site'"
shown=$(show 127.0.0.1)
for line in "url: http://127.0.0.1:$A/account" 'user: newcomer' 'password: first pw 1'; do
    grep -qxF -- "$line" <<<"$shown" || fail_login "orvanta show lacks '$line': $shown"
done
step "the new site was saved"

# 3. The button's menu opens the saved site in a new tab, filled at once with the access granted; sent by the
#    user, the same values ask nothing.
seen_password=$(count "SEEN $A /account secret=first pw 1" "$site_log")
seen_user=$(count "SEEN $A /account login=newcomer" "$site_log")
press_until alt+shift+u have_menu || fail_login "the menu did not show"
xdotool key --clearmodifiers Down Return
long_await has "SEEN $A /account secret=first pw 1" $((seen_password + 1)) ||
    fail_login "the site was not filled at once"
has "SEEN $A /account login=newcomer" $((seen_user + 1)) || fail_login "the user name was not filled"
keys Return
long_await has "POST $A /account login=newcomer&secret=first+pw+1&signin=1" 2 ||
    fail_login "the filled login was not sent"
long_await saved_reply unchanged || fail_login "the same values were not seen as stored"
have_question && fail_login "a question for the stored values"
step "the saved site was filled back and sent without a question"

# 4. Another password for the same user: Update. A password change form: Update with the new password.
open_tab "http://127.0.0.1:$A/account" "$A /account"
fill_in 'newcomer' 'second pw 2'
long_await have_question || fail_login "no question for a changed password"
window '^Orvanta$' "$browser-save-update.png" >/dev/null
answer_question Return
long_await saved_reply updated || fail_login "Update did not update"
grep -qxF 'password: second pw 2' <<<"$(show 127.0.0.1)" || fail_login "the password was not updated"
open_tab "http://127.0.0.1:$A/change" "$A /change"
fill_in 'second pw 2' 'third pw 3' 'third pw 3'
long_await have_question || fail_login "no question for a password change"
answer_question Return
long_await saved_reply updated 2 || fail_login "the password change did not update"
grep -qxF 'password: third pw 3' <<<"$(show 127.0.0.1)" || fail_login "the new password was not stored"
step "a changed password and a password change updated the site"

# 5. Never for this site: remembered; the next login there asks nothing.
open_tab "http://127.0.0.1:$B/account" "$B /account"
fill_in 'someone' 'never pw'
long_await have_question || fail_login "no question on the second site"
answer_question alt+n
long_await saved_reply never || fail_login "Never for this site was not taken"
"$cli" never ls | grep -qxF "http://127.0.0.1:$B" || fail_login "orvanta never ls: $("$cli" never ls 2>&1)"
open_tab "http://127.0.0.1:$B/account" "$B /account"
fill_in 'someone' 'never pw again'
long_await saved_reply blocked || fail_login "a site on the never list was not refused"
have_question && fail_login "a question for a site on the never list"
step "Never for this site was remembered"

# 6. A two-page login is one site.
open_tab "http://127.0.0.1:$C/step1" "$C /step1"
fill_in 'stepper'
long_await has "LOADED $C /step2" || fail_login "the password page did not load"
fill_in 'step pw'
long_await have_question || fail_login "no question for a two-page login"
answer_question Return
long_await saved_reply saved 2 || fail_login "the two-page login was not saved"
shown=$(show "$C")
for line in 'user: stepper' 'password: step pw'; do
    grep -qxF -- "$line" <<<"$shown" || fail_login "orvanta show of the two-page login lacks '$line': $shown"
done
step "the two-page login was saved as one site"

# 7. Logged off: the logon tool, then the question.
"$favorites_tool" logoff || fail_login "logging off"
open_tab "http://127.0.0.1:$D/account" "$D /account"
fill_in 'late' 'late pw'
window "Orvanta Logon" "$browser-save-logon.png" >/dev/null
xdotool type --delay 40 "$key"
xdotool key Return
long_await have_question || fail_login "no question after the logon"
answer_question Return
long_await saved_reply saved 3 || fail_login "no save after the logon"
grep -qxF 'password: late pw' <<<"$(show "$D")" || fail_login "the login after the logon was not stored"
step "the logon came first, then the save"

# 8. The choice outlives a restart of the browser; unticked, a submitted login goes nowhere.
keys Escape
stop_browser
opened=$(replies '{"type":"opened"')
start_browser "$browser" "$bin" "$log"
long_await has_reply '{"type":"opened"' $((opened + 1)) || fail_login "the host never opened a button again"
await test -n "$(browser_window)" || fail_login "no $browser window after the restart"
# The extension sets itself up again as the browser starts; a page loaded before that has no capture script.
# The button's menu, opened and closed, shows the extension at work.
clicks=$(count '"type":"clicked"' "$ORVANTA_HOST_LOG")
press_until alt+shift+u have_menu || fail_login "the menu did not show after the restart"
xdotool key Escape
clicked_over() { [ "$(count '"type":"clicked"' "$ORVANTA_HOST_LOG")" -gt "$1" ]; }
long_await clicked_over "$clicks" || fail_login "no answer to the menu after the restart"
open_tab "http://127.0.0.1:$E/account" "$E /account"
# Loaded again once the extension is surely up (Firefox can load the first page before its scripts are back).
loads=$(count "LOADED $E /account" "$site_log")
keys F5
long_await has "LOADED $E /account" $((loads + 1)) || fail_login "the page did not load again"
fill_in 'after' 'restart pw'
long_await have_question || fail_login "saving was off after a restart"
answer_question Escape
long_await saved_reply not-now || fail_login "Not now was not taken"
keys ctrl+w # back to the empty first tab
toggle_saving
open_tab "http://127.0.0.1:$E/account" "$E /account"
host_replies() { count "$1" "$ORVANTA_HOST_LOG"; }
fill_replies_over() { [ "$(host_replies '"type":"fill"')" -gt "$1" ]; }
before=$(host_replies '"type":"saved"')
fill_in 'after' 'unticked pw'
long_await has "POST $E /account login=after&secret=unticked+pw" || fail_login "the login was not sent"
# A save message would come before the fill's, and the host answers in order.
fills=$(host_replies '"type":"fill"')
press_until alt+shift+l fill_replies_over "$fills" || fail_login "no answer to Fill login"
[ "$(host_replies '"type":"saved"')" -eq "$before" ] || fail_login "a login was sent to the host with saving off"
have_question && fail_login "a question with saving off"
step "the choice outlived a restart, and unticked nothing was sent"

for secret in 'first pw' 'second pw' 'third pw' 'never pw' 'step pw' 'late pw' 'restart pw' 'unticked pw'; do
    if grep -q -- "$secret" "$ORVANTA_HOST_LOG"; then fail_login "the host's log holds a value ($secret)"; fi
done
step "done"
echo "$browser: saved, filled back, updated, never, two pages, after a logon, across a restart"
