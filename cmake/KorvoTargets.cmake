# Helpers that keep the per-folder CMake files to a line or two.

set(KORVO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# korvo_library(NAME DIR [EXCLUDE subdir...] [HEADERS spelling=folder...] [DEPS lib...]
#               [PRIVATE_DEPS lib...])
# A static library of every .cpp/.c below DIR (minus the excluded sub-folders).
#
# A library exposes its own public headers and, through DEPS, those of the libraries
# below it: nothing else, so that an include that climbs a layer does not compile.
# Each HEADERS entry makes the headers of a folder includable under a spelling
# ("k=${CMAKE_CURRENT_SOURCE_DIR}/k" lets sources write "k/log.h"); without HEADERS
# the library's folder is included by its path in the tree ("engine/app.h"). The
# spellings live in a folder of links of the library's own in the build tree.
function(korvo_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;HEADERS;DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  if(NOT ARG_HEADERS)
    file(RELATIVE_PATH spelling ${CMAKE_SOURCE_DIR} ${dir})
    set(ARG_HEADERS "${spelling}=${dir}")
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  foreach(entry IN LISTS ARG_HEADERS)
    if(NOT entry MATCHES "^([^=]+)=(.+)$")
      message(FATAL_ERROR "korvo_library(${name}): HEADERS entry \"${entry}\" is not spelling=folder")
    endif()
    set(link ${root}/${CMAKE_MATCH_1})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(REMOVE ${link})
    file(CREATE_LINK ${CMAKE_MATCH_2} ${link} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PUBLIC ${root})
  target_compile_options(${name} PRIVATE ${KORVO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Every test has a time-out, so that one that hangs fails rather than holding the run up.
# Past its time CTest kills the test program with SIGKILL, which no signal handler of
# the program (the game asks before it quits on SIGTERM) can catch or delay. The limits
# are many times the slowest case's time, with room for the sanitizer and coverage
# builds, which run several times slower.
set(KORVO_UNIT_TEST_TIMEOUT 300 CACHE STRING "Seconds a unit test may run before CTest kills it")
set(KORVO_INTEGRATION_TEST_TIMEOUT 600 CACHE STRING "Seconds an integration test may run before CTest kills it")

# korvo_test_timeout(OUT LABELS): the time-out of a test with these labels.
function(korvo_test_timeout out labels)
  if("integration" IN_LIST labels)
    set(${out} ${KORVO_INTEGRATION_TEST_TIMEOUT} PARENT_SCOPE)
  else()
    set(${out} ${KORVO_UNIT_TEST_TIMEOUT} PARENT_SCOPE)
  endif()
endfunction()

# korvo_test_dir(NAME DIR LABEL [DEPS lib...])
# One GoogleTest program from every .cpp in DIR, its cases registered with CTest
# under LABEL. Tests run in the build folder; each one makes its own temporary folder.
function(korvo_test_dir name dir label)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(label STREQUAL "gl")
    # GL programs leave Mesa's allocations to the exit (see the file).
    list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/gl_leak_check.cpp)
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${KORVO_WARNINGS})
  # Tests stand above every layer: they reach the tree's own folders as they are.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR})
  # Fixtures are found from the source tree, never from __FILE__ (ccache may make it relative).
  target_compile_definitions(${name} PRIVATE KORVO_TESTS_DIR="${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} korvo_testsupport GTest::gtest GTest::gmock)
  # Every test program runs headless: the shared main (tests/support/test_main.cpp)
  # picks SDL's offscreen video and dummy audio drivers unless the caller chose others.
  korvo_test_timeout(timeout "${label}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${timeout} LABELS ${label}
    TEST_PREFIX "${name}.")
endfunction()

# korvo_bench(NAME SOURCE... [DEPS lib...] [SMOKE_FILTER regex])
# A benchmark program. Where the tests are built it is also run once as the test
# "bench_smoke.NAME" (label bench_smoke): every benchmark it has (or those SMOKE_FILTER
# picks, for a program whose larger sizes take long) for as short a time as the library
# allows, so that a benchmark that no longer reaches what it times fails the suite.
# The smoke run times nothing that is checked.
function(korvo_bench name)
  cmake_parse_arguments(ARG "" "SMOKE_FILTER" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support ${PROJECT_SOURCE_DIR})
  if(KORVO_BUILD_TESTS)
    set(filter "")
    if(ARG_SMOKE_FILTER)
      set(filter "--benchmark_filter=${ARG_SMOKE_FILTER}")
    endif()
    add_test(NAME bench_smoke.${name}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> "-DFILTER=${filter}"
              -DTEMP=${CMAKE_BINARY_DIR}/bench-temp/${name}
              -P ${PROJECT_SOURCE_DIR}/cmake/BenchSmoke.cmake)
    set_tests_properties(bench_smoke.${name} PROPERTIES LABELS bench_smoke TIMEOUT 600)
  endif()
endfunction()
