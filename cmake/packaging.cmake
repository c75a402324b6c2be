# What `cmake --install` puts where, and the .deb and .tar.gz that CPack makes of it.
set(CMAKE_INSTALL_DOCDIR share/doc/vornak-convert CACHE PATH "The documentation's directory")
include(GNUInstallDirs)

install(TARGETS vornak-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page carries the version in its footer; the installed copy is gzipped, as man(1)
# and the Debian tools expect.
configure_file(${CMAKE_SOURCE_DIR}/man/vornak-convert.1 ${CMAKE_BINARY_DIR}/man/vornak-convert.1
               @ONLY)
find_program(VORNAK_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/man/vornak-convert.1.gz
  COMMAND ${VORNAK_GZIP} -9nkf ${CMAKE_BINARY_DIR}/man/vornak-convert.1
  DEPENDS ${CMAKE_BINARY_DIR}/man/vornak-convert.1
  COMMENT "Compressing the manual page")
add_custom_target(vornak_manual_page ALL DEPENDS ${CMAKE_BINARY_DIR}/man/vornak-convert.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/vornak-convert.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `make uninstall` (or the build's own `uninstall` target) removes what the last install wrote.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})

set(CPACK_PACKAGE_NAME vornak-convert)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The vornak-convert developers")
set(CPACK_PACKAGE_CONTACT "The vornak-convert developers <vornak-convert@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts an archive index (VORNAK.IDX) into a directory listing")
set(CPACK_PACKAGE_DESCRIPTION
    "vornak-convert reads an old file archive's index, VORNAK.IDX, and writes the directory\n"
    "listing VORNAK.LST, laid out byte for byte as the archive's bulletin-board listings were.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries it links, found by dpkg-shlibdeps

include(CPack)
