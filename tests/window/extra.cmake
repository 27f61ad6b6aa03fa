# The window tests use SDL's key constants, and drive a small program of
# their own in a real window.
target_link_libraries(test_window PRIVATE PkgConfig::SDL2 PkgConfig::SNDFILE)
add_executable(window_probe ${CMAKE_CURRENT_LIST_DIR}/probe/window_probe.cpp)
target_link_libraries(window_probe PRIVATE tahlos_platform)
add_dependencies(test_window window_probe)
target_compile_definitions(test_window PRIVATE WINDOW_PROBE="$<TARGET_FILE:window_probe>")
