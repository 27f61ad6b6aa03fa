# The spreadsheet template maker, and the template it makes. The shipped copy
# is assets/tp70/sndVORKAN.WKS; a test checks it equals this output.
add_executable(tahlos_make_wks tools/wks/make_wks.cpp)

set(TAHLOS_WKS_TEMPLATE ${CMAKE_BINARY_DIR}/tools/sndVORKAN.WKS)
add_custom_command(
  OUTPUT ${TAHLOS_WKS_TEMPLATE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools
  COMMAND tahlos_make_wks ${TAHLOS_WKS_TEMPLATE}
  DEPENDS tahlos_make_wks
  COMMENT "Making the spreadsheet template")
add_custom_target(tahlos_wks_template ALL DEPENDS ${TAHLOS_WKS_TEMPLATE})
