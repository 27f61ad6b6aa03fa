# The kernel's fonts, generated at build time from Debian's console font and
# Hershey fonts into a source file of tahlos_platform.
set(TAHLOS_FONT0_PSF /usr/share/consolefonts/Uni2-VGA8.psf.gz CACHE FILEPATH
    "PSF1 8x8 console font with a Unicode table (font 0)")
set(TAHLOS_HERSHEY_DIR /usr/share/hershey-fonts CACHE PATH
    "Directory of the Hershey .jhf fonts (stroked fonts 2, 7, 8)")

add_executable(fontgen tools/fontgen/fontgen.cpp)
target_link_libraries(fontgen PRIVATE ZLIB::ZLIB)

set(TAHLOS_FONT_DATA ${CMAKE_BINARY_DIR}/generated/font_data.cpp)
set(TAHLOS_FONT_INPUTS ${TAHLOS_FONT0_PSF})
foreach(face rowmans timesr scriptc)
  if(EXISTS ${TAHLOS_HERSHEY_DIR}/${face}.jhf)
    list(APPEND TAHLOS_FONT_INPUTS ${TAHLOS_HERSHEY_DIR}/${face}.jhf)
  endif()
endforeach()
add_custom_command(
  OUTPUT ${TAHLOS_FONT_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND fontgen ${TAHLOS_FONT_DATA} ${TAHLOS_FONT0_PSF} ${TAHLOS_HERSHEY_DIR}
  DEPENDS fontgen ${TAHLOS_FONT_INPUTS}
  COMMENT "Generating the kernel's font tables"
  VERBATIM)
target_sources(tahlos_platform PRIVATE ${TAHLOS_FONT_DATA})
