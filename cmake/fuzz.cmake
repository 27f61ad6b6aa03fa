# libFuzzer targets (clang only), built when TAHLOS_FUZZ is on, best together
# with TAHLOS_SANITIZE. fuzz/run.sh configures, builds and runs them.
option(TAHLOS_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(NOT TAHLOS_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TAHLOS_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

# The code under test gets the fuzzer's coverage counters too.
foreach(lib tahlos_platform tahlos_tickets tahlos_game)
  target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
endforeach()
# Clang asks for braces around each glyph row of the generated font tables.
target_compile_options(tahlos_platform PRIVATE -Wno-missing-braces)

add_custom_target(tahlos_fuzzers)
foreach(name tickets template script journal sound endpoint)
  add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
  target_link_libraries(fuzz_${name} PRIVATE tahlos_game)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(tahlos_fuzzers fuzz_${name})
endforeach()
