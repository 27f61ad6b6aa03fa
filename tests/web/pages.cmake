# The pages' tests: node's test runner; the browser ones drive Debian's
# chromium headless through puppeteer-core. Each file is one ctest test.
file(GLOB PAGES_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pages_*.test.mjs)
foreach(test_file ${PAGES_TESTS})
  get_filename_component(test_name ${test_file} NAME_WE)
  add_test(NAME web.${test_name} COMMAND ${TAHLOS_NODE} --test --test-reporter=tap ${test_file})
  set_tests_properties(web.${test_name} PROPERTIES LABELS web TIMEOUT 300
    ENVIRONMENT "TAHLOS_PAGES=${WEB_OUT};TAHLOS_BIN=$<TARGET_FILE:tahlos>")
endforeach()
