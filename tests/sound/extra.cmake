# The sound tests read and write sound files with libsndfile, check the pack
# the build made (and make it again, and measure its loudness), and install
# the program.
if(NOT TARGET PkgConfig::EBUR128)
  pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
endif()
target_link_libraries(test_sound PRIVATE PkgConfig::SNDFILE PkgConfig::EBUR128)
add_dependencies(test_sound tahlos_sound_pack)
target_compile_definitions(test_sound PRIVATE
  TAHLOS_MAKE_PACK="$<TARGET_FILE:tahlos_make_pack>"
  TAHLOS_CMAKE_COMMAND="${CMAKE_COMMAND}")
