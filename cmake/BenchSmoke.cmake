# Runs one benchmark program once, as briefly as it allows, and fails when the program
# fails or any of its benchmarks stops with an error (the library still exits 0 then).
# cmake -DPROGRAM=path [-DFILTER=--benchmark_filter=regex] [-DTEMP=folder] -P BenchSmoke.cmake
# TEMP becomes the program's temporary folder, so that the benchmarks of two build trees
# run at once never share the folders they make there.
if(TEMP)
  file(REMOVE_RECURSE "${TEMP}")
  file(MAKE_DIRECTORY "${TEMP}")
  set(ENV{TMPDIR} "${TEMP}")
endif()
set(args --benchmark_min_time=0 --benchmark_repetitions=1)
if(FILTER)
  list(APPEND args "${FILTER}")
endif()
execute_process(COMMAND ${PROGRAM} ${args}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(err)
  message("${err}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${result}")
endif()
string(REGEX MATCHALL "[^\n]*ERROR OCCURRED[^\n]*" errors "${out}")
if(errors)
  message(FATAL_ERROR "benchmarks stopped with an error:\n${errors}")
endif()
string(REGEX MATCH "\n[A-Za-z_][^\n]* +[0-9.]+ [a-z]+ +[0-9.]+ [a-z]+" ran "\n${out}")
if(NOT ran)
  message(FATAL_ERROR "${PROGRAM} ran no benchmark")
endif()
