# What `cmake --install` puts where, and the .deb and .tar.gz that CPack makes of it. The
# documentation directory holds the README and the CHANGELOG, and what the Debian tools expect of
# a package: the changelog in their form, gzipped, and the licence as a machine-readable
# copyright file.
set(CMAKE_INSTALL_DOCDIR share/doc/vornak-convert CACHE PATH "The documentation's directory")
include(GNUInstallDirs)

install(TARGETS vornak-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's and the runtime's version notes (.comment) are of no use in an installed program.
find_program(VORNAK_OBJCOPY NAMES objcopy ${CMAKE_OBJCOPY} REQUIRED)
install(CODE "execute_process(COMMAND ${VORNAK_OBJCOPY} --remove-section=.comment
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vornak-convert\"
  COMMAND_ERROR_IS_FATAL ANY)")

# The manual page carries the version in its footer; it and the changelog are gzipped without a
# name or a time in the header (-n), so that two builds give the same bytes.
find_program(VORNAK_GZIP gzip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/man/vornak-convert.1 ${CMAKE_BINARY_DIR}/man/vornak-convert.1
               @ONLY)
foreach(text man/vornak-convert.1 doc/changelog)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${text}.gz
    COMMAND ${VORNAK_GZIP} -9nkf ${CMAKE_BINARY_DIR}/${text}
    DEPENDS ${CMAKE_BINARY_DIR}/${text}
    COMMENT "Compressing ${text}")
  list(APPEND VORNAK_COMPRESSED ${CMAKE_BINARY_DIR}/${text}.gz)
endforeach()
add_custom_target(vornak_compressed_documents ALL DEPENDS ${VORNAK_COMPRESSED})

install(FILES ${CMAKE_BINARY_DIR}/man/vornak-convert.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md CHANGELOG.md ${CMAKE_BINARY_DIR}/doc/changelog.gz
              ${CMAKE_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME vornak-convert)

set(CPACK_PACKAGE_NAME vornak-convert)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The vornak-convert developers")
set(CPACK_PACKAGE_CONTACT "The vornak-convert developers <vornak-convert@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts an archive index (VORNAK.IDX) into a directory listing")
# The package's long description: lines of at most 80 columns, as Debian's tools ask.
set(CPACK_PACKAGE_DESCRIPTION
    "vornak-convert reads an old file archive's index, VORNAK.IDX, and writes the\n"
    "directory listing VORNAK.LST, laid out byte for byte as the archive's\n"
    "bulletin-board listings were.")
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

# The licence once, in LICENSE: the copyright file carries its text as the format's indented
# block ("." for an empty line).
file(READ ${CMAKE_SOURCE_DIR}/LICENSE VORNAK_LICENSE_TEXT)
string(STRIP "${VORNAK_LICENSE_TEXT}" VORNAK_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" VORNAK_LICENSE_TEXT "${VORNAK_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " VORNAK_LICENSE_TEXT "${VORNAK_LICENSE_TEXT}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)

# The Debian changelog's one entry is dated by the version's entry in CHANGELOG.md, "## 1.0.0
# (2026-12-22)": the same bytes from every build.
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md VORNAK_RELEASE_LINE
     REGEX "^## ${PROJECT_VERSION} \\([0-9]+-[0-9]+-[0-9]+\\)$")
if(NOT VORNAK_RELEASE_LINE MATCHES "\\(([0-9]+-[0-9]+-[0-9]+)\\)")
  message(FATAL_ERROR "CHANGELOG.md has no entry '## ${PROJECT_VERSION} (YYYY-MM-DD)'")
endif()
execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_1}" OUTPUT_VARIABLE VORNAK_RELEASE_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)

include(CPack)
