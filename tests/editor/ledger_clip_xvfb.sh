#!/usr/bin/env bash
# Copying with automatic clearing on a real X clipboard, under Xvfb: "orvanta clip" (the value on the clipboard
# and the primary selection with the password manager hint, cleared after the delay, on Ctrl+C, and a text copied
# by someone else meanwhile left alone) and Ledger's Ctrl+C, Ctrl+B and menu key on the tree (the value copied,
# cleared after the user's delay while Ledger runs, and gone when Ledger ends). The clipboard is read with xclip.
# Usage: ledger_clip_xvfb.sh <program folder> <source folder> [folder for screenshots]
set -euo pipefail
bin=$1 src=$2 shots=${3:-}
key='clip run key'

. "$src/tests/helpers/xvfb_session.sh"

stage_program "$bin" Warden Unlocker Keysmith Ledger orvanta orvanta-install

start_display
start_tray
start_agent "$program"

first_logon_through_unlocker "$key"

for site in alpha beta; do
    echo "$site-pw" | "$program/orvanta" add "$site" "https://$site.example/login" --user "$site-user" \
        --password-stdin >/dev/null || fail "add $site"
done

clipboard() { xclip -o -selection "${1:-clipboard}" 2>/dev/null || true; }
holds() { [ "$(clipboard "${2:-clipboard}")" = "$1" ]; }
empty() { [ -z "$(clipboard "${1:-clipboard}")" ]; }

# orvanta clip until Ctrl+C: the value on both selections, with the hint; cleared at once on the signal.
out=$work/clip.out
"$program/orvanta" clip alph --seconds 600 >"$out" 2>&1 &
clip=$!
await grep -q '^Copied the password of alpha' "$out" || fail "clip did not copy: $(cat "$out")"
holds alpha-pw || fail "the clipboard holds '$(clipboard)'"
holds alpha-pw primary || fail "the primary selection holds '$(clipboard primary)'"
xclip -o -selection clipboard -t TARGETS | grep -qx 'x-kde-passwordManagerHint' || fail "no hint target offered"
[ "$(xclip -o -selection clipboard -t x-kde-passwordManagerHint)" = secret ] || fail "the hint is not 'secret'"
kill -INT "$clip"
wait "$clip" || fail "clip failed after Ctrl+C"
grep -qx 'Cleared the clipboard.' "$out" || fail "clip did not say it cleared: $(cat "$out")"
empty || fail "the clipboard still holds '$(clipboard)'"
! grep -q 'alpha-pw' "$out" || fail "the copied password was printed"

# The user name, cleared after its delay.
"$program/orvanta" clip beta --user --seconds 1 >"$out" 2>&1 || fail "clip --user: $(cat "$out")"
grep -q '^Copied the user name of beta' "$out" && grep -qx 'Cleared the clipboard.' "$out" || fail "$(cat "$out")"
empty || fail "the clipboard still holds '$(clipboard)' after the delay"

# A text copied by someone else meanwhile is left alone.
"$program/orvanta" clip beta --seconds 600 >"$out" 2>&1 &
clip=$!
await grep -q '^Copied' "$out" || fail "clip did not copy: $(cat "$out")"
echo -n 'copied by someone else' | xclip -selection clipboard
await holds 'copied by someone else' || fail "xclip could not take the clipboard"
kill -INT "$clip"
wait "$clip" || fail "clip failed after Ctrl+C"
grep -q 'holds another text' "$out" || fail "clip did not notice the other text: $(cat "$out")"
holds 'copied by someone else' || fail "the other text was cleared: '$(clipboard)'"

# Ledger, with the user's delay of 5 seconds (the registry value beside the suite's other settings).
reg=$XDG_CONFIG_HOME/orvanta/user.reg
mkdir -p "$XDG_CONFIG_HOME/orvanta"
[ -s "$reg" ] || printf 'Windows Registry Editor Version 5.00\n' >"$reg"
printf '\n[HKEY_CURRENT_USER\\Software\\Orvanta]\n"ClipboardClearSeconds"=dword:00000005\n' >>"$reg"
"$program/orvanta" status | grep -qx 'clipboard clears after: 5 seconds' || fail "status: $("$program/orvanta" status)"
"$program/Ledger" &
ledger=$!
id=$(window "Edit Orvanta" ledger.png)
# The window opens with the keyboard in the user name box; the tree comes before it in the tab order. There,
# Home is the root and Down the newest site (beta, then alpha).
xdotool key shift+Tab Home Down
xdotool key ctrl+c
await holds beta-pw || fail "Ctrl+C in the tree copied '$(clipboard)'"
xclip -o -selection clipboard -t TARGETS | grep -qx 'x-kde-passwordManagerHint' || fail "no hint from Ledger"
await empty || fail "Ledger's copy was not cleared after the delay"
xdotool key ctrl+b
await holds beta-user || fail "Ctrl+B in the tree copied '$(clipboard)'"
xdotool key Down Menu
menu=$(timeout 20 xdotool search --sync --onlyvisible --classname Ledger 2>/dev/null | grep -vx "$id" | head -n 1) || true
shot ledger-menu.png
xdotool key Down Down Return
await holds alpha-pw || fail "the menu's Copy Password copied '$(clipboard)' (menu window: ${menu:-none})"
xdotool key Escape
wait "$ledger" || true
gone "Edit Orvanta"
empty || fail "the clipboard still holds '$(clipboard)' after Ledger ended"
echo "orvanta clip and Ledger copied, cleared after the delay, on Ctrl+C and at the end, and left another text alone"
