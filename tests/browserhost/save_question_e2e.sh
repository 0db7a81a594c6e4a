#!/usr/bin/env bash
# The host's save question under Xvfb, answered by keyboard as a user would, with the host driven through its
# message stream as a browser drives it (the browsers' own runs are the extension's end-to-end tests): the suite
# installed for a throwaway user, a stand-in tray agent holding the session block, a master key and the real
# logon tool.
#   - A new login: the question shows on top with the focus; Return saves it under the proposed name, and
#     `orvanta show` lists the submitted values; its shortcut file is written. The same login again: no question.
#   - A name that exists gets " (2)"; a name typed in the Name box is the one stored.
#   - Another password for a stored user: the update question; Return updates, Escape leaves it; a password the
#     update cannot reach (or a field it would overwrite) is reported without a question. User info, query and fragment are not stored.
#   - Alt+N (Never for this site): the origin goes on the never list and is not asked again; Escape: nothing.
#   - Logged off: the logon tool first, then the question, then saved.
# Usage: save_question_e2e.sh <program folder> <site_favorites> <block_holder> [folder for screenshots]
set -euo pipefail
bin=$1 favorites_tool=$2 holder=$3 shots=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../helpers/xvfb_session.sh
source "$here/../helpers/xvfb_session.sh"
export LC_ALL=C.UTF-8
export ORVANTA_HOST_LOG=$work/host.log
fail_save() {
    { echo "--- replies"; replies; } >&2 || true
    [ -f "$ORVANTA_HOST_LOG" ] && { echo "--- host log"; cat "$ORVANTA_HOST_LOG"; } >&2
    fail "$*"
}

"$bin/orvanta-install" "$bin" >/dev/null || fail_save "install"
"$holder" hold "$work/holder-ready" &
pids+=($!)
await test -s "$work/holder-ready" || fail_save "no session block"
key='Save test master key 3'
"$favorites_tool" setkey "$key" || fail_save "setting the master key"
start_display

# The host, as Chromium starts it, reading frames from a pipe that stays open.
mkfifo "$work/in"
"$bin/quickpick-host" "chrome-extension://$(sed -n 's/.*kChromiumExtensionId = "\([a-p]*\)".*/\1/p' \
    "$here/../../browserhost/BrowserIds.h")/" <"$work/in" >"$work/out" &
pids+=($!)
exec 5>"$work/in"
send() {
    python3 -c 'import struct, sys; m = sys.argv[1].encode(); sys.stdout.buffer.write(struct.pack("=I", len(m)) + m)' \
        "$1" >&5
}
replies() {
    python3 - "$work/out" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = 0
while at + 4 <= len(data):
    (size,) = struct.unpack('=I', data[at:at + 4])
    if at + 4 + size > len(data):
        break
    print(data[at + 4:at + 4 + size].decode())
    at += 4 + size
PY
}
answered=0
# Awaits the next reply and compares it.
expect() {
    answered=$((answered + 1))
    await eval '[ "$(replies | wc -l)" -ge '"$answered"' ]' || fail_save "no reply $answered (wanted $1)"
    local got
    got=$(replies | sed -n "${answered}p")
    [ "$got" = "$1" ] || fail_save "reply $answered: $got, wanted $1"
}
saved() { echo "{\"result\":\"$1\"${2:+,\"site\":\"$2\"},\"type\":\"saved\",\"window\":7}"; }
save() { # address user password
    send "{\"type\":\"save\",\"window\":7,\"address\":\"$1\",\"inputs\":[
        {\"type\":\"hidden\",\"name\":\"csrf\",\"id\":\"\",\"value\":\"t0k\",\"visible\":false},
        {\"type\":\"email\",\"name\":\"user\",\"id\":\"u\",\"value\":\"$2\",\"visible\":true},
        {\"type\":\"password\",\"name\":\"pass\",\"id\":\"p\",\"value\":\"$3\",\"visible\":true}],
        \"submit\":{\"name\":\"go\",\"label\":\"Sign in\"}}"
}
# The question: a window of the host, shown and holding the keyboard by itself (nobody gives it the focus here).
question() {
    local id=''
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --classname quickpick-host 2>/dev/null | head -n 1) && [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail_save "no question for $1"
    await eval '[ "$(xdotool getwindowfocus 2>/dev/null)" = "'"$id"'" ]' || fail_save "the question for $1 has no focus"
    [ "$(xdotool getwindowname "$id")" = "Orvanta" ] || fail_save "the question's title: $(xdotool getwindowname "$id")"
    if [ -n "${2:-}" ]; then shot "$2"; fi
}
no_question() { [ -z "$(xdotool search --onlyvisible --classname quickpick-host 2>/dev/null)" ]; }
show() { "$bin/orvanta" show "$1" --show-password 2>&1 | grep -v '^name: ' | tr '\n' ' '; }

save 'https://new.example/login?next=%2F#top' alice 'first pw'
question "a new login" host-save-question.png
xdotool key Return
expect "$(saved saved new.example)"
await no_question || fail_save "the question stayed"
[ "$(show new.example)" = "url: https://new.example/login user: alice password: first pw " ] ||
    fail_save "stored: $(show new.example)"
[ -n "$(find "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" -name 'new.example.url' 2>/dev/null)" ] ||
    fail_save "no shortcut file for the new site"

save 'https://new.example/login' alice 'first pw'
expect "$(saved unchanged new.example)"
no_question || fail_save "a question for values already stored"

save 'https://new.example/' bob 'bobs pw'
question "a second user"
xdotool key Return
expect "$(saved saved 'new.example (2)')"
[ "$(show 'new.example (2)')" = "url: https://new.example/ user: bob password: bobs pw " ] ||
    fail_save "stored: $(show 'new.example (2)')"

# The browser may report user info in an address: it is not stored, nor are the query and the fragment.
save 'https://carol:hunter9@www.typed.example/in?q=1#x' carol 'carols pw'
question "a name typed"
xdotool key ctrl+a
xdotool type --delay 20 'My Mail'
xdotool key Return
expect "$(saved saved 'My Mail')"
[ "$(show 'My Mail')" = "url: https://www.typed.example/in user: carol password: carols pw " ] ||
    fail_save "stored: $(show 'My Mail')"

save 'https://new.example/login' alice 'second pw'
question "a changed password" host-update-question.png
xdotool key Escape
expect "$(saved not-now)"
[ "$(show new.example)" = "url: https://new.example/login user: alice password: first pw " ] ||
    fail_save "changed without Update: $(show new.example)"
save 'https://new.example/login' alice 'second pw'
question "a changed password, again"
xdotool key Return
expect "$(saved updated new.example)"
[ "$(show new.example)" = "url: https://new.example/login user: alice password: second pw " ] ||
    fail_save "not updated: $(show new.example)"

# A stored password after the first three fields is beyond what the update reaches: said, and nobody asked.
"$favorites_tool" add-login Far 'https://far.example/' 0 text user grace select realm staff number pin 42 \
    password pass 'graces pw' || fail_save "storing Far"
save 'https://far.example/' grace 'graces new pw'
expect '{"error":"failed","message":"The stored login has more fields than a password change here can keep: change it in the editor.","type":"error","window":7}'
no_question || fail_save "a question for a change that cannot be made"

save 'https://nope.example:8443/' dave 'daves pw'
question "a site to be left alone"
xdotool key alt+n
expect "$(saved never)"
save 'https://nope.example:8443/other' dave 'daves pw'
expect "$(saved blocked)"
[ "$("$bin/orvanta" never ls)" = "https://nope.example:8443" ] || fail_save "never list: $("$bin/orvanta" never ls)"

save 'https://later.example/' erin 'erins pw'
question "not now"
xdotool key Escape
expect "$(saved not-now)"
"$bin/orvanta" ls | grep -q later && fail_save "stored after Not now"

# Logged off: the logon tool, then the question.
"$favorites_tool" logoff || fail_save "logging off"
save 'https://after.example/' frank 'franks pw'
window "Orvanta Logon" host-save-logon.png >/dev/null
xdotool type --delay 30 "$key"
xdotool key Return
question "a login saved after the logon"
xdotool key Return
expect "$(saved saved after.example)"
[ "$(show after.example)" = "url: https://after.example/ user: frank password: franks pw " ] ||
    fail_save "stored: $(show after.example)"

exec 5>&-
# No value sent reaches the log.
for value in 'first pw' 'second pw' 'bobs pw' 'carols pw' 'daves pw' 'erins pw' 'franks pw' 'graces new pw' t0k \
    hunter9; do
    grep -q "$value" "$ORVANTA_HOST_LOG" && fail_save "the log shows a value"
done
echo "save question: all steps passed"
