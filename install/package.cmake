# The Debian package: the same files `cmake --install` puts down, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trail-arena)
set(CPACK_PACKAGE_VENDOR "Trail Arena developers")
set(CPACK_PACKAGE_CONTACT "Trail Arena developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Single-player arena game of deadly trails")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # the shared libraries' packages, found by dpkg-shlibdeps
include(CPack)
