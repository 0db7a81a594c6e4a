# Run by `cmake --install` (and by cpack): the desktop integration of an installation, written for the prefix
# given at install time, so one build installs to any prefix and packages for /usr.
#   - menu entries for the tray agent, the editor and the options tool, and their icons in the hicolor theme
#   - the tray agent's autostart entry: /etc/xdg/autostart for /usr and /usr/local, the user's own autostart
#     folder for ~/.local, <prefix>/etc/xdg/autostart otherwise (ORVANTA_AUTOSTART_DIR names another)
#   - for /usr (the package) also the browsers' system-wide host manifests and the machine-wide "InstallDir";
#     any other installation gets them from the per-user step the tray agent runs.
# Expects ORVANTA_DESKTOP_SOURCES, ORVANTA_DESKTOP_WORK, ORVANTA_INSTALL_DIR, ORVANTA_DATADIR and
# ORVANTA_AUTOSTART_DIR (may be empty) from the install code that includes it.
set(prefix "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/+$" "" prefix "${prefix}")
set(PROGRAM_FOLDER "${prefix}/${ORVANTA_INSTALL_DIR}")
set(work "${ORVANTA_DESKTOP_WORK}")
file(MAKE_DIRECTORY "${work}")

set(entries)
foreach(name Warden Ledger Tuner)
    configure_file("${ORVANTA_DESKTOP_SOURCES}/org.orvanta.${name}.desktop.in" "${work}/org.orvanta.${name}.desktop"
                   @ONLY)
    list(APPEND entries "${work}/org.orvanta.${name}.desktop")
endforeach()
file(INSTALL DESTINATION "${prefix}/${ORVANTA_DATADIR}/applications" TYPE FILE FILES ${entries})

file(GLOB sizes LIST_DIRECTORIES true "${ORVANTA_DESKTOP_SOURCES}/../icons/*x*")
foreach(size ${sizes})
    get_filename_component(size_name "${size}" NAME)
    file(GLOB icons "${size}/*.png")
    file(INSTALL DESTINATION "${prefix}/${ORVANTA_DATADIR}/icons/hicolor/${size_name}/apps" TYPE FILE FILES ${icons})
endforeach()

set(autostart "${ORVANTA_AUTOSTART_DIR}")
if(NOT autostart)
    if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
        set(autostart /etc/xdg/autostart)
    elseif(DEFINED ENV{HOME} AND prefix STREQUAL "$ENV{HOME}/.local")
        if(DEFINED ENV{XDG_CONFIG_HOME} AND NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
            set(autostart "$ENV{XDG_CONFIG_HOME}/autostart")
        else()
            set(autostart "$ENV{HOME}/.config/autostart")
        endif()
    else()
        set(autostart "${prefix}/etc/xdg/autostart")
    endif()
endif()
configure_file("${ORVANTA_DESKTOP_SOURCES}/org.orvanta.Warden.autostart.in" "${work}/autostart/org.orvanta.Warden.desktop"
               @ONLY)
file(INSTALL DESTINATION "${autostart}" TYPE FILE FILES "${work}/autostart/org.orvanta.Warden.desktop")

if(prefix STREQUAL "/usr")
    configure_file("${ORVANTA_DESKTOP_SOURCES}/chromium-host.json.in" "${work}/chromium/org.orvanta.quickpick.json"
                   @ONLY)
    configure_file("${ORVANTA_DESKTOP_SOURCES}/firefox-host.json.in" "${work}/firefox/org.orvanta.quickpick.json"
                   @ONLY)
    file(INSTALL DESTINATION /etc/chromium/native-messaging-hosts TYPE FILE
         FILES "${work}/chromium/org.orvanta.quickpick.json")
    file(INSTALL DESTINATION /etc/opt/chrome/native-messaging-hosts TYPE FILE
         FILES "${work}/chromium/org.orvanta.quickpick.json")
    file(INSTALL DESTINATION /usr/lib/mozilla/native-messaging-hosts TYPE FILE
         FILES "${work}/firefox/org.orvanta.quickpick.json")
    configure_file("${ORVANTA_DESKTOP_SOURCES}/machine.reg.in" "${work}/machine.reg" @ONLY)
    file(INSTALL DESTINATION /etc/xdg/orvanta TYPE FILE FILES "${work}/machine.reg")
endif()
