# Where the game installs, and the flags of a build for the Debian package.
#
# `cmake --install` puts the program in bin/ and its data in share/trail-arena, with a copy of the
# UI font and its licence. The Debian package (TA_DEBIAN_PACKAGE) follows the policy for games: the
# program in /usr/games, its data in /usr/share/games/trail-arena, the font read from fonts-nanum,
# the hardening flags of dpkg-buildflags, and no path of the build machine in the program.
option(TA_DEBIAN_PACKAGE "Build for the Debian package (games layout, system font, dpkg-buildflags)" OFF)
set(TA_PACKAGE_MAINTAINER "Trail Arena Team <team@trail-arena.invalid>" CACHE STRING
  "Maintainer of the Debian package: a team and its contact address")
set(TA_APP_ID "invalid.trail_arena.game" CACHE STRING "AppStream component id (reverse DNS)")

include(GNUInstallDirs)
set(TA_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/trail-arena)
if(TA_DEBIAN_PACKAGE)
  set(TA_INSTALL_BIN_DIR games)
  set(TA_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/games/trail-arena)
  set(TA_BUNDLE_FONT OFF)
else()
  set(TA_INSTALL_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(TA_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/trail-arena)
  set(TA_BUNDLE_FONT ON)
endif()
# The program looks for its data from its own folder: this relative path first, then the other
# layout's, so a tree runs from any prefix and after being moved.
file(RELATIVE_PATH TA_INSTALLED_DATA_FROM_BIN ${CMAKE_INSTALL_PREFIX}/${TA_INSTALL_BIN_DIR}
  ${CMAKE_INSTALL_PREFIX}/${TA_INSTALL_DATA_DIR})
# The window program, a private one of the game's, and the ways between it, the program and the data.
set(TA_INSTALL_LIBEXEC_DIR ${CMAKE_INSTALL_LIBEXECDIR}/trail-arena)
file(RELATIVE_PATH TA_WINDOW_PROGRAM_FROM_BIN ${CMAKE_INSTALL_PREFIX}/${TA_INSTALL_BIN_DIR}
  ${CMAKE_INSTALL_PREFIX}/${TA_INSTALL_LIBEXEC_DIR}/trail-arena-window)
file(RELATIVE_PATH TA_INSTALLED_DATA_FROM_LIBEXEC ${CMAKE_INSTALL_PREFIX}/${TA_INSTALL_LIBEXEC_DIR}
  ${CMAKE_INSTALL_PREFIX}/${TA_INSTALL_DATA_DIR})

# What a program run outside an installed tree reads: the source tree's arenas and the build's
# bakes. A packaged program only ever reads its installed data.
if(TA_DEBIAN_PACKAGE)
  set(TA_PROGRAM_ASSET_DIR ${CMAKE_INSTALL_PREFIX}/${TA_INSTALL_DATA_DIR})
  set(TA_PROGRAM_BAKED_DIR ${CMAKE_INSTALL_PREFIX}/${TA_INSTALL_DATA_DIR})
else()
  set(TA_PROGRAM_ASSET_DIR ${TA_ASSET_DIR})
  set(TA_PROGRAM_BAKED_DIR ${TA_BAKED_DIR})
endif()

if(TA_DEBIAN_PACKAGE)
  find_program(TA_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  function(ta_dpkg_flags var what)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${TA_DPKG_BUILDFLAGS} --get ${what}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    # Its prefix map names the folder it ran in; the maps below name the source and build trees.
    string(REGEX REPLACE "-f(file|debug)-prefix-map=[^ ]*" "" flags "${flags}")
    set(${var} "${flags}" PARENT_SCOPE)
  endfunction()
  ta_dpkg_flags(cppflags CPPFLAGS)
  ta_dpkg_flags(cxxflags CXXFLAGS)
  ta_dpkg_flags(ldflags LDFLAGS)
  string(APPEND CMAKE_CXX_FLAGS " ${cppflags} ${cxxflags}")
  # The last map that matches wins, so the build tree inside the source tree comes second.
  string(APPEND CMAKE_CXX_FLAGS " -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${ldflags}")
endif()
