# Compile options shared by every target of the project, and the helpers that
# build a folder's library, a folder's test program and a benchmark.

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Narrow literals are GBK at run time. GB18030 gives every GBK character
  # the same bytes and also encodes the standard library's own non-GBK
  # literals (the "µs" of <chrono>), which GBK refuses. tests/source_texts
  # checks that our own texts stay within GBK. clang only knows UTF-8: the
  # fuzzing build keeps UTF-8 literals, which the binary decoders never read.
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=GB18030)
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12's -Wrestrict misreads std::string's inlined replace in optimised
    # builds ("#" + std::to_string(n), insert and assign of short literals)
    # and warns of overlaps no call can make; GCC 13 no longer does.
    add_compile_options(-Wno-restrict)
  endif()
endif()
# Line tables are all a sanitizer's report needs; -g adds the locals for a
# debugger, at a sixth more compile time.
set(DEBUG_INFO "-g1" CACHE STRING "Debug information of the Debug build: -g1 (line tables) or -g (with locals)")
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  # The libraries run optimised, so that the sanitised whole-program tests
  # keep their pace.
  add_compile_options(-O1 ${DEBUG_INFO})
endif()
if(SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(BUILD_FUZZERS)
  # Every library gets coverage instrumentation; fuzz/ links the fuzzer driver.
  # Optimised as libFuzzer's own advice has it (a target that makes a whole
  # view ran several times slower unoptimised), with line tables for reports.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -O1 -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
endif()

# mold links the large sanitised test programs several times faster than ld.
find_program(MOLD_LINKER mold)
if(MOLD_LINKER AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=mold)
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# project_library(<target> [DEPS <targets or imported libs>...] [EXCLUDE <subfolders>...])
# Every .cpp below the calling folder belongs to the library, but for the
# subfolders named in EXCLUDE (a program's own sources); headers are included
# by their path from the project root ("engine/core/GameCore.h").
function(project_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(folder IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    # Compiled eight sources to a unit, a library builds in about half the time.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# project_tests(<name> [SOURCES <files>...] [LIBS <targets>...] [LABEL <label>] [SHARDS <n>])
# One GoogleTest program per call, registered with CTest as one test, or as
# <n> tests that each run a share of its cases (GoogleTest's sharding): a
# program of many whole-program cases then no longer runs alone at the end
# of the test command while the other cores wait. Without SOURCES, every
# .cpp in the calling folder is taken.
function(project_tests name)
  cmake_parse_arguments(ARG "" "LABEL;SHARDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${name})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # Test sources share most of what they instantiate: compiled eight to a
  # unit, they build in about a third of the time.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A fixture in a source's anonymous namespace is fine; GCC takes the
    # sources that a unit includes for headers and would warn of each.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_precompile_headers(${name} REUSE_FROM test_headers)
  set(environment "PROJECT_SOURCE_DIR=${PROJECT_SOURCE_DIR};TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}")
  if(NOT ARG_SHARDS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "${environment}")
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}_${shard} COMMAND ${name})
    set_tests_properties(${name}_${shard} PROPERTIES LABELS ${ARG_LABEL}
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# project_bench(<name> SOURCES <files>... [LIBS <targets>...])
# With the tests, each benchmark program also runs once as a test, briefly:
# every comparison checks before timing that both sides agree, and that
# check must hold in every build. No time is judged there (bench/run.sh
# measures). Leaks of the font library are not the benchmarks' concern.
function(project_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  if(BUILD_TESTS)
    add_test(NAME bench_${name} COMMAND ${name} --benchmark_min_time=0.001)
    set_tests_properties(bench_${name} PROPERTIES LABELS bench ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0"
      FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
  endif()
endfunction()
