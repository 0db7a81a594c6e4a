#!/usr/bin/env bash
# Filling stored logins in a real browser under Xvfb, end to end: the suite installed for a throwaway user, a
# stand-in tray agent holding the session block, a master key and three sites stored through the real site
# table, a small login site on 127.0.0.1 (each port its own origin) and the extension side-loaded into a
# throwaway profile.
#   - Choosing a site from the button's menu opens its stored address (without the shortcut's checksum) in a
#     new tab of the same browser; its login is filled there (at once where the browser lets the extension in,
#     else at the "Fill login" key, Alt+Shift+L, without a second choice) and, with automatic submit "1", the
#     site receives exactly the stored values.
#   - "Fill login" on a page whose stored field names differ fills by the usual heuristics and, with automatic
#     submit "0", submits nothing; a page of an origin with no stored site, and a login form of a stored site in
#     a frame of another origin, get nothing.
#   - A two-page login fills the password on its second page without a second choice.
#   - An unencrypted page (a name that is no loopback address) is filled only after the host's question.
#   - Logged off, "Fill login" starts the logon tool, and the fill follows the logon.
# Usage: fill_e2e.sh chromium|firefox <program folder> <site_favorites> <block_holder> [folder for screenshots]
set -euo pipefail
browser=$1 bin=$2 favorites_tool=$3 holder=$4 shots=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../helpers/xvfb_session.sh
source "$here/../helpers/xvfb_session.sh"
# shellcheck source=../helpers/browser_session.sh
source "$here/../helpers/browser_session.sh"
# The suite, a tray agent's session block, the master key and the login site; then the sites.
begin_login_test 'Fill test master key 7'
"$favorites_tool" add-login Bank "http://127.0.0.1:$A/login" 1 text user alice password pass 's3cret pw' \
    submit go 'Log in' || fail_login "storing Bank"
"$favorites_tool" add-login Mail "http://127.0.0.1:$B/other" 0 text user bob password pass 'hunter 2' ||
    fail_login "storing Mail"
"$favorites_tool" add-login Steps "http://127.0.0.1:$D/step1" 0 text user carol password pass 'two pages' ||
    fail_login "storing Steps"
"$favorites_tool" add-login 'Steps old' "http://127.0.0.1:$D/" 0 text user dave password pass 'old one' ||
    fail_login "storing Steps old"
# plain.test is the login site too, by a name that is not a loopback address: an unencrypted page.
"$favorites_tool" add-login Plain "http://plain.test:$E/login" 0 text user erin password pass 'in clear' ||
    fail_login "storing Plain"

# Nothing may reach the desktop's address handler: the browser that asked opens the site.
handed=$work/handed.txt
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$handed" >"$work/opener"
chmod +x "$work/opener"
mkdir -p "$XDG_DATA_HOME/applications"
printf '[Desktop Entry]\nType=Application\nName=Test opener\nExec=%s %%u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n' \
    "$work/opener" >"$XDG_DATA_HOME/applications/orvanta-test-opener.desktop"
printf '[Default Applications]\nx-scheme-handler/http=orvanta-test-opener.desktop\nx-scheme-handler/https=orvanta-test-opener.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"

start_display
chromium_flags=(--disable-features=AutofillServerCommunication,PasswordManagerOnboarding,HttpsUpgrades
    --disable-save-password-bubble --host-resolver-rules="MAP plain.test 127.0.0.1")
firefox_prefs='user_pref("signon.rememberSignons", false);
user_pref("network.dns.localDomains", "plain.test");
user_pref("network.proxy.type", 0);
user_pref("dom.security.https_first", false);
user_pref("dom.security.https_first_schemeless", false);'
start_browser "$browser" "$bin" "$log"
step "started $browser"

long_await has_reply '{"type":"opened"' || fail_login "the host never opened a button"
await test -n "$(browser_window)" || fail_login "no $browser window"

# 1. The menu: Bank, Mail, Steps, Steps old by name; Bank opens in a new tab of this browser and is logged on.
press_until alt+shift+u have_menu || fail_login "the menu did not show"
step "menu shown"
shot "$browser-fill-menu.png"
xdotool key --clearmodifiers Down Return
chosen=$(date +%s.%N)
long_await has "LOADED $A /login" || fail_login "the chosen site did not open in the browser"
grep -q "GET $A /login?" "$site_log" && fail_login "the browser was sent the shortcut's checksum"
step "the chosen site opened in a new tab"
expected="POST $A /login user=alice&pass=s3cret+pw&go=Log+in"
# Neither browser lets an extension into a tab it opened without a grant: the fill waits for the user's key.
press_until alt+shift+l has "POST $A /login" || fail_login "the chosen site was not logged on"
filled=$(date +%s.%N)
[ "$(grep "^POST $A " "$site_log")" = "$expected" ] ||
    fail_login "the site received '$(grep "^POST $A " "$site_log")', expected '$expected'"
shot "$browser-fill-submitted.png"
awk -v a="$chosen" -v b="$filled" -v w="$browser" 'BEGIN { printf "figure: %s menu choice to submitted form %.2f s\n", w, b - a }'
[ ! -s "$handed" ] || fail_login "the desktop's handler was asked: $(cat "$handed")"

# 2. Fill login on a page with other field names, automatic submit "0": filled by the heuristics, not sent.
open_tab "http://127.0.0.1:$B/other" "$B /other"
press_until alt+shift+l has "SEEN $B /other pwd=hunter 2" || fail_login "Fill login did not fill Mail"
await has "SEEN $B /other em=bob" || fail_login "the user name of Mail was not filled"
has "SEEN $B /other q=" && fail_login "the search box was filled"
step "Fill login filled Mail by the heuristics"

# 3. A page of an origin without a stored site, and a stored site's form in a frame of such a page: nothing.
fills=$(replies '{"result":"no-match"')
open_tab "http://127.0.0.1:$C/framed?frame=$B" "$C /framed"
await has "LOADED $B /login" || fail_login "the frame did not load"
press_until alt+shift+l has_reply '{"result":"no-match"' $((fills + 1)) || fail_login "no answer for a page without a site"
open_tab "http://127.0.0.1:$C/login" "$C /login"
press_until alt+shift+l has_reply '{"result":"no-match"' $((fills + 2)) || fail_login "no answer for another origin"

# 4. A two-page login where two sites match: the user chooses Steps from the host's menu once; the password
#    page then fills without a second choice (Chromium keeps the extension's access on the same site, so it
#    fills at once; Firefox takes it back at the navigation, so there it fills at the key).
open_tab "http://127.0.0.1:$D/step1" "$D /step1"
press_until alt+shift+l have_menu || fail_login "no menu for the two sites of the page"
shot "$browser-fill-choice.png"
xdotool key --clearmodifiers Down Return
await has "SEEN $D /step1 user=carol" || fail_login "the first page of Steps was not filled"
await no_menu || fail_login "the menu of two sites stayed open"
keys Return
long_await has "POST $D /step2 user=carol" || fail_login "the first page was not sent"
long_await has "LOADED $D /step2" || fail_login "the password page did not load"
if [ "$browser" = chromium ]; then
    long_await has "SEEN $D /step2 pass=two pages" || fail_login "the password page was not filled at once"
else
    press_until alt+shift+l has "SEEN $D /step2 pass=two pages" || fail_login "the password page was not filled"
fi
no_menu || fail_login "the password page asked for the site again"
has "POST $D /done" && fail_login "Steps (automatic submit 0) was sent"
has "dave" && fail_login "the site not chosen was filled"
step "the two-page login filled its second page"

# 5. An unencrypted page: filled only after the host's question; "No" (Escape) fills nothing, "Yes" fills.
open_tab "http://plain.test:$E/login" "$E /login"
press_until alt+shift+l question_shown || fail_login "no question for the unencrypted page"
window '^Orvanta$' "$browser-fill-question.png" >/dev/null
answer_question Escape
declined=$(replies '{"error":"declined"')
[ "$declined" -ge 1 ] || fail_login "the host did not refuse after No"
press_until alt+shift+l question_shown || fail_login "no question the second time"
answer_question y # Yes (Enter would take the safe default, No)
await has "SEEN $E /login pass=in clear" || fail_login "Yes did not fill the unencrypted page"
[ "$(count "SEEN $E /login pass" "$site_log")" -eq 1 ] || fail_login "No filled the unencrypted page"
step "the unencrypted page was filled only after Yes"

# 6. Logged off: Fill login starts the logon tool, and the fill follows the logon.
"$favorites_tool" logoff || fail_login "logging off"
open_tab "http://127.0.0.1:$B/other" "$B /other"
logon_shown() { xdotool search --onlyvisible --name "Orvanta Logon" >/dev/null 2>&1; }
press_until alt+shift+l logon_shown || fail_login "the logon tool did not start"
window "Orvanta Logon" "$browser-fill-logon.png" >/dev/null
xdotool type --delay 40 "$key"
xdotool key Return
long_await has "SEEN $B /other pwd=hunter 2" 2 || fail_login "no fill after the logon"
step "the fill followed the logon"

# Never a value in the host's log; nothing sent that was not to be sent.
for secret in alice 's3cret' hunter carol 'two pages' erin 'in clear'; do
    grep -q -- "$secret" "$ORVANTA_HOST_LOG" && fail_login "the host's log holds a value ($secret)"
done
has "POST $B " && fail_login "Mail (automatic submit 0) was sent"
has "SEEN $C " && fail_login "a page of an origin without a site was filled"
has "SEEN $B /login" && fail_login "the frame of another origin was filled"
step "done"
echo "$browser: logged on from the menu, filled by Fill login, two pages and after a logon"
