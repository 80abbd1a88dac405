# The Debian package of what `cmake --install` puts in place, made by `cpack` in a Release tree
# (scripts/release.sh amd64). Each install component is a package of its own: `door` is the
# package "quips" (the programs, the manual pages, the README and the examples), `kit` the
# package "libthornquiver-dev" (the kit's archive and headers, its CMake package and pkg-config
# file, the reference and the example door: cmake/KitInstall.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quips)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane BBS Quips developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL door kit)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
# The libraries the programs link are found in the programs themselves: the Release door is
# static and needs none, the monitor names the C and C++ libraries it links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DOOR_PACKAGE_NAME quips)
# The first line is the summary; CPack indents the rest and marks the empty line.
set(CPACK_COMPONENT_DOOR_DESCRIPTION
    "bulletin-board door that keeps the one-line quips of a board's callers
Quorvane BBS Quips is a door for a bulletin-board system: the board starts it for
one connected caller, it shows a framed title and the quips earlier callers left,
lets the caller add one and hands the caller back. It reads the board's drop file
(PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, DORINFOn.DEF or DOOR32.SYS), talks to the
caller on a serial port, a socket, a TCP connection or standard input and output,
shows a status area on the sysop's terminal and writes the caller's state back at
exit.

quips-monitor shows a running door's sysop screen from any terminal and types on
it.")
set(CPACK_DEBIAN_KIT_PACKAGE_NAME libthornquiver-dev)
set(CPACK_DEBIAN_KIT_PACKAGE_SECTION libdevel)
# A door linked on the kit links the host's libraries too, found through pkg-config.
set(CPACK_DEBIAN_KIT_PACKAGE_DEPENDS "libncurses-dev, libtelnet-dev, zlib1g-dev, pkgconf | pkg-config")
set(CPACK_COMPONENT_KIT_DESCRIPTION
    "Thornquiver door kit for bulletin-board doors (development files)
The Thornquiver kit (version ${THORNQUIVER_VERSION}) is what the door Quorvane BBS
Quips is built on: it reads a board's drop file (PCBOARD.SYS, DOOR.SYS,
CALLINFO.BBS, DORINFOn.DEF, DOOR32.SYS) and writes it back, talks to the caller
on a serial port, a socket, a TCP connection or standard input and output, shows
the sysop's console and status rows, and supervises the call: time warnings,
the sysop's keys, chat and carrier loss.

This package holds the kit's static library and headers, its CMake package
(find_package(Thornquiver)) and pkg-config file (thornquiver), a reference of
its procedures and an example door.")
include(CPack)
