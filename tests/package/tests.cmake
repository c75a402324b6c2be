# Tests of what a user gets: the sample's listing against the golden one, and the .deb unpacked
# into a scratch root with its program run on the sample. Shell scripts, beside the GoogleTest
# suite, since they drive the built tree and the packaging tools from outside.
find_program(VORNAK_BASH bash REQUIRED)
add_test(NAME package.SampleListingMatchesTheGoldenOne
         COMMAND ${VORNAK_BASH} ${CMAKE_SOURCE_DIR}/tests/package/golden_listing_test.sh
                 $<TARGET_FILE:vornak-convert> ${CMAKE_SOURCE_DIR})
add_test(NAME package.DebInstallsAndConvertsTheSample
         COMMAND ${VORNAK_BASH} ${CMAKE_SOURCE_DIR}/tests/package/deb_package_test.sh
                 ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION})
set_tests_properties(package.SampleListingMatchesTheGoldenOne package.DebInstallsAndConvertsTheSample
                     PROPERTIES TIMEOUT 120)
