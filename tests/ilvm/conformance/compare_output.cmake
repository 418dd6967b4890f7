# Runs one conformance program and compares its standard output with the expected file.
#   cmake -DRUNTIME=<ilrun or mono> -DPROGRAM=<x.exe> -DEXPECTED=<x.expected> -DACTUAL=<x.actual>
#         -P compare_output.cmake
# Prints a unified diff and fails when the output differs or the runtime exits non-zero.
foreach(var RUNTIME PROGRAM EXPECTED ACTUAL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compare_output.cmake: -D${var}=... is required")
  endif()
endforeach()

if(IS_ABSOLUTE "${RUNTIME}" AND NOT EXISTS "${RUNTIME}")
  message(FATAL_ERROR "runtime ${RUNTIME} does not exist: build it first")
endif()

# The invariant culture for mono; ilrun ignores it.
set(ENV{LC_ALL} C)
set(ENV{LANG} C)
execute_process(
  COMMAND ${RUNTIME} ${PROGRAM}
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE exit_code
  TIMEOUT 60)
if(NOT exit_code MATCHES "^-?[0-9]+$")
  message(FATAL_ERROR "could not run ${RUNTIME} ${PROGRAM}: ${exit_code}")
endif()
file(WRITE ${ACTUAL} "${actual}")
file(READ ${EXPECTED} expected)

if(NOT actual STREQUAL expected)
  execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL} OUTPUT_VARIABLE difference)
  message("${RUNTIME} ${PROGRAM}:\n${difference}")
  if(errors)
    message("standard error:\n${errors}")
  endif()
  message(FATAL_ERROR "output of ${PROGRAM} differs from ${EXPECTED} (exit ${exit_code})")
endif()
if(NOT exit_code EQUAL 0)
  message("standard error:\n${errors}")
  message(FATAL_ERROR "${PROGRAM} printed the expected output but exited with ${exit_code}")
endif()
