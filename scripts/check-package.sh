#!/usr/bin/env bash
# check-package.sh BUILD_DIR: builds the Debian package from BUILD_DIR and checks it for real on this machine (as
# root): its control data and files, an install with apt, the installed programs and entries, then apt remove
# (programs gone, the administrator's files under /etc kept) and apt purge (nothing left).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "$(id -u)" != 0 ]; then
    echo "check-package.sh: not root, the package is built but not installed"
    "$src/scripts/package.sh" "$dir"
    exit 0
fi
if dpkg-query -W -f='${Status}' orvanta 2>/dev/null | grep -q "install ok installed"; then
    fail "a package orvanta is installed already; remove it first"
fi
deb=$("$src/scripts/package.sh" "$dir")
echo "== $deb"

info=$(dpkg-deb --info "$deb")
for field in "Package: orvanta" "Architecture: amd64" "libqt6widgets6" "libsqlite3-0" "libssl3" "xdg-utils"; do
    grep -q "$field" <<<"$info" || fail "the control data lacks $field"
done
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in ./usr/lib/orvanta/Warden ./usr/lib/orvanta/Tuner ./usr/lib/orvanta/libQuickpick.so ./usr/bin/orvanta \
    ./usr/share/applications/org.orvanta.Warden.desktop ./etc/xdg/autostart/org.orvanta.Warden.desktop \
    ./usr/share/man/man1/orvanta.1.gz ./etc/chromium/native-messaging-hosts/org.orvanta.quickpick.json \
    ./usr/lib/mozilla/native-messaging-hosts/org.orvanta.quickpick.json ./etc/xdg/orvanta/machine.reg; do
    grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
done

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends "$deb" >/dev/null || fail "apt install of the package"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $dir/CMakeCache.txt"
[ "$(orvanta --version)" = "orvanta $version" ] || fail "orvanta on the PATH"
for entry in /usr/share/applications/org.orvanta.*.desktop /etc/xdg/autostart/org.orvanta.Warden.desktop; do
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    grep -qx "Exec=/usr/lib/orvanta/[A-Za-z]*" "$entry" || fail "$entry does not start a program of /usr/lib/orvanta"
done
grep -q '"InstallDir"="/usr/lib/orvanta"' /etc/xdg/orvanta/machine.reg || fail "the machine registry lacks InstallDir"
grep -q '"path": "/usr/lib/orvanta/quickpick-host"' /etc/chromium/native-messaging-hosts/org.orvanta.quickpick.json ||
    fail "the Chromium manifest does not name the installed host"
code=0
/usr/lib/orvanta/quickpick-regsvr >/dev/null 2>&1 || code=$?
[ "$code" = 1 ] || fail "the installed registration tool does not answer wrong arguments with 1"

apt-get remove -y -qq orvanta >/dev/null || fail "apt remove"
[ ! -e /usr/lib/orvanta ] && [ ! -e /usr/bin/orvanta ] && [ ! -e /usr/share/applications/org.orvanta.Warden.desktop ] ||
    fail "files left after apt remove"
[ -e /etc/xdg/orvanta/machine.reg ] || fail "apt remove took the administrator's files under /etc"
apt-get purge -y -qq orvanta >/dev/null || fail "apt purge"
[ ! -e /etc/xdg/orvanta/machine.reg ] && [ ! -e /etc/xdg/autostart/org.orvanta.Warden.desktop ] ||
    fail "files left after apt purge"
echo "package: control data, files, install, the installed tools and entries, remove and purge all as expected"
