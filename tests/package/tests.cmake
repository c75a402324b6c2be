# Tests of what a user gets: the sample's listing against the golden one, the .deb and the
# .tar.gz with the .deb unpacked into a scratch root and its program run on the sample, and the
# install and uninstall into scratch prefixes. Shell scripts, beside the GoogleTest
# suite, since they drive the built tree and the packaging tools from outside.
find_program(VORNAK_BASH bash REQUIRED)
add_test(NAME package.SampleListingMatchesTheGoldenOne
         COMMAND ${VORNAK_BASH} ${CMAKE_SOURCE_DIR}/tests/package/golden_listing_test.sh
                 $<TARGET_FILE:vornak-convert> ${CMAKE_SOURCE_DIR})
add_test(NAME package.DebInstallsAndConvertsTheSample
         COMMAND ${VORNAK_BASH} ${CMAKE_SOURCE_DIR}/tests/package/deb_package_test.sh
                 ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION}
                 $<IF:$<BOOL:${VORNAK_SANITIZE}>,ON,OFF>)
add_test(NAME package.UninstallRemovesExactlyWhatTheInstallPutThere
         COMMAND ${VORNAK_BASH} ${CMAKE_SOURCE_DIR}/tests/package/install_test.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_SOURCE_DIR})
set_tests_properties(package.SampleListingMatchesTheGoldenOne package.DebInstallsAndConvertsTheSample
                     package.UninstallRemovesExactlyWhatTheInstallPutThere PROPERTIES TIMEOUT 120)
