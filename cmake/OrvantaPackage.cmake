# The Debian package: `cpack -G DEB` in a build folder (scripts/package.sh). It installs for /usr, whatever prefix
# the build was configured with, so the desktop entries and manifests name /usr/lib/orvanta.
include_guard(GLOBAL)
set(CPACK_PACKAGE_NAME orvanta)
set(CPACK_PACKAGE_VENDOR "Orvanta")
set(CPACK_PACKAGE_CONTACT "Orvanta developers <dev@orvanta.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "password vault for the web logins of a desktop user")
# The extended description, in lines of the width a terminal shows.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A tray agent holds the vault session; from its menu the user logs on, edits"
    "the stored sites, imports and exports backups and manages the master key."
    "A toolbar button for Chromium and Firefox opens the stored sites, and the"
    "command-line tool orvanta serves terminals and scripts."
    "."
    "The vault is one SQLite file; the site values in it are encrypted under a"
    "random session key that only the master key unlocks.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvanta.org")
# The shared libraries the programs link decide most dependencies; xdg-open opens the chosen sites.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "trayer, wl-clipboard") # a tray host; copying on Wayland without X
# The files under /etc are the administrator's once installed: dpkg keeps their changes.
set(conffiles ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles)
file(WRITE ${conffiles} "/etc/xdg/autostart/org.orvanta.Warden.desktop
/etc/xdg/orvanta/machine.reg
/etc/chromium/native-messaging-hosts/org.orvanta.quickpick.json
/etc/opt/chrome/native-messaging-hosts/org.orvanta.quickpick.json
")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${conffiles})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
