# Build options and helpers shared by every layer.

option(SHELL_BUILD_TESTS "Build the GoogleTest suites" ON)
option(SHELL_BUILD_BENCHMARKS "Build the Google Benchmark programs" ON)
option(SHELL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SHELL_WERROR "Treat warnings as errors" OFF)

option(SHELL_SANITIZE_THREAD "Build with ThreadSanitizer (for the suites that use threads)" OFF)

# Unity builds: a target's sources are compiled a batch at a time as one unit, so the shared
# headers are parsed and their templates compiled once per batch rather than once per file.
# The files of one target then share their file-local names (anonymous namespaces, statics,
# macros): give each a distinct name, or move a helper that two files copy into a header.
# A file that cannot join a batch gets SKIP_UNITY_BUILD_INCLUSION; a target that cannot,
# UNITY_BUILD OFF. SHELL_UNITY_BUILD=OFF compiles file by file again.
option(SHELL_UNITY_BUILD "Compile each target's sources in batches of combined units" ON)
set(CMAKE_UNITY_BUILD ${SHELL_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

if(SHELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SHELL_SANITIZE_THREAD)
  if(SHELL_SANITIZE)
    message(FATAL_ERROR "SHELL_SANITIZE and SHELL_SANITIZE_THREAD cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Warnings for our own targets (third-party headers come in as SYSTEM).
function(shell_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                         -Wno-sign-conversion -Wnon-virtual-dtor -Woverloaded-virtual)
  if(SHELL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC takes the files of a batch for headers and would flag every fixture class in an
  # anonymous namespace that a test derives from.
  if(SHELL_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# shell_add_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A layer library whose public headers are included as "<folder>/<header>.h"
# relative to the repository root.
function(shell_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  shell_target_warnings(${name})
endfunction()

# shell_add_gtest(name SOURCES ... LIBS ... [LABELS ...])
# One test executable; every TEST() becomes its own CTest case at test time.
function(shell_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  shell_target_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# shell_add_benchmark(name SOURCES ... LIBS ...)
function(shell_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  shell_target_warnings(${name})
endfunction()

# shell_add_fuzzer(name SOURCES ... LIBS ... SEEDS <folder>...)
# A libFuzzer target (LLVMFuzzerTestOneInput in SOURCES). With SHELL_FUZZ=ON (clang, see
# scripts/fuzz.sh) it is a fuzzing program; otherwise a test, <name>_replay, runs every file
# of the seed folders through the same entry, so the normal and sanitizer builds keep the
# saved inputs fixed.
option(SHELL_FUZZ "Build the libFuzzer targets of shell_add_fuzzer (needs clang)" OFF)
function(shell_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(SHELL_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    shell_target_warnings(${name})
  elseif(SHELL_BUILD_TESTS)
    find_package(GTest REQUIRED)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz_replay_test.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    shell_target_warnings(${name}_replay)
    include(GoogleTest)
    gtest_discover_tests(${name}_replay DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}." PROPERTIES LABELS fuzz)
    string(REPLACE ";" "|" seed_list "${ARG_SEEDS}")
    target_compile_definitions(${name}_replay PRIVATE FUZZ_SEED_FOLDERS="${seed_list}")
  endif()
endfunction()
