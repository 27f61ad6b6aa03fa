# The sound pack: the caller's words (espeak-ng's Czech voice) and the
# show's effects, made at build time into sounds/ of the build tree, where
# the program finds it beside itself; installed to share/tahlos/sounds.
pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)

add_executable(tahlos_make_pack tools/soundpack/make_pack.cpp)
# It brings its words to the mixer's rate as the program does, and every
# sound to one loudness.
target_link_libraries(tahlos_make_pack PRIVATE tahlos_platform PkgConfig::ESPEAK_NG PkgConfig::SNDFILE
                      PkgConfig::EBUR128)

set(TAHLOS_SOUND_PACK ${CMAKE_BINARY_DIR}/sounds)
add_custom_command(
  OUTPUT ${TAHLOS_SOUND_PACK}/sndpotlesk.wav
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TAHLOS_SOUND_PACK}
  COMMAND tahlos_make_pack ${TAHLOS_SOUND_PACK}
  DEPENDS tahlos_make_pack
  COMMENT "Making the sound pack"
  VERBATIM)
add_custom_target(tahlos_sound_pack ALL DEPENDS ${TAHLOS_SOUND_PACK}/sndpotlesk.wav)

install(DIRECTORY ${TAHLOS_SOUND_PACK}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tahlos/sounds
        FILES_MATCHING PATTERN "*.wav")
