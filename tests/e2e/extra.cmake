# The end-to-end tests run the built program and install it into a scratch prefix.
if(TARGET test_e2e)
  target_compile_definitions(test_e2e PRIVATE TAHLOS_CMAKE_COMMAND="${CMAKE_COMMAND}")
endif()
