# The Debian package, built, checked and installed for real (needs root; it
# skips with a reason otherwise). One at a time: it installs into the system.
add_test(NAME package
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(package PROPERTIES LABELS package SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL ON)
