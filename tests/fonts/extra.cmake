# The font tests read the very sources the fonts are generated from, and run
# the generator on small fixtures.
if(TARGET test_fonts)
  target_compile_definitions(test_fonts PRIVATE
    TAHLOS_FONT0_PSF="${TAHLOS_FONT0_PSF}"
    TAHLOS_HERSHEY_DIR="${TAHLOS_HERSHEY_DIR}"
    TAHLOS_FONTGEN="$<TARGET_FILE:fontgen>")
  target_link_libraries(test_fonts PRIVATE ZLIB::ZLIB)
  add_dependencies(test_fonts fontgen)
endif()
