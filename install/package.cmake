# The Debian package: what `cmake --install` puts down in the games layout, under /usr. Build it
# with `cmake --workflow --preset package` (the preset sets TA_DEBIAN_PACKAGE).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trail-arena)
set(CPACK_PACKAGE_VENDOR "The Trail Arena authors")
set(CPACK_PACKAGE_CONTACT "${TA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player arena game of deadly trails")
# The extended description below the summary; CPack wraps nothing, so lines stay under 80.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Name yourself and pick a skin, then play a 120-second match in one of four
arenas against eleven computer teams. Every runner drops a trail behind it
that turns deadly: touch another team's trail and you are out, and that team
scores.

Pickups lengthen your trail and recruit followers to your team. A live
top-five board runs during the match and a result panel ends it. Scores add
up to a lifetime total that unlocks further skins in the store.

Play it in a window with the mouse or a finger; the same game also runs
without a window, for autoplay matches, recordings and replays.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # the shared libraries' packages, found by dpkg-shlibdeps
# What no linked library names: the font the game draws with, and the OpenGL driver that SDL and
# epoxy open at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-nanum, libgl1")
include(CPack)
