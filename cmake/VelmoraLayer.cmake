# Build speed: every library and test program compiles as unity batches (VELMORA_UNITY) and shares one
# precompiled header per header group with the other targets of its group.
# A source that cannot share a batch with the others: set_source_files_properties(File.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
#
# Header groups: "std" (the standard library, every library of src/ and the test instrument),
# "widgets" (std and Qt Widgets: controls, ui, app and their tools), "tests" (std and GoogleTest),
# "widget_tests" (std, GoogleTest and Qt Widgets, for tests with widgets). The first target of a group
# compiles its header; the later ones reuse it, which holds because every target compiles with the same
# flags. Qt Test defines each program's own folders on its command line, so every widget test program
# compiles its header itself.
set(VELMORA_PCH_std
    <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span> <sstream>
    <string> <string_view> <system_error> <thread> <unordered_map> <utility> <vector>)
set(VELMORA_PCH_widgets ${VELMORA_PCH_std} <QtWidgets>)
set(VELMORA_PCH_tests ${VELMORA_PCH_std} <gtest/gtest.h>)
set(VELMORA_PCH_widget_tests ${VELMORA_PCH_tests} <QtWidgets>)

# velmora_fast_build(<target> <header group>)
function(velmora_fast_build target group)
  if(VELMORA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMORA_UNITY_BATCH_SIZE})
    # A unity batch includes its sources, so the compiler takes each for a header and warns of every type
    # that uses one of the source's own anonymous namespaces, which no other source ever sees.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  # The sanitizer-built test programs compile without optimisation, which halves their compile time;
  # the code under test keeps its -O1.
  if(VELMORA_SANITIZE AND group MATCHES "tests$")
    target_compile_options(${target} PRIVATE -O0)
  endif()
  get_property(owner GLOBAL PROPERTY velmora_pch_owner_${group})
  if(owner AND NOT group STREQUAL "widget_tests")
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${VELMORA_PCH_${group}})
    set_property(GLOBAL PROPERTY velmora_pch_owner_${group} ${target})
  endif()
endfunction()

# velmora_layer(<name> DEPENDS <lower layers> [LIBS <system libraries>] [PCH <header group, default std>])
# One folder, one static library: every .cpp of the folder, headers included as "<layer>/File.h".
# A layer without sources yet is an interface library, so the layer chain stays whole.
function(velmora_layer name)
  cmake_parse_arguments(ARG "" "PCH" "DEPENDS;LIBS" ${ARGN})
  if(NOT ARG_PCH)
    set(ARG_PCH std)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  # A folder's main.cpp is its program, not part of the library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(velmora_${name} STATIC ${sources})
    velmora_fast_build(velmora_${name} ${ARG_PCH})
    set(scope PUBLIC)
  else()
    add_library(velmora_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(velmora_${name} ${scope} "${PROJECT_SOURCE_DIR}/src")
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(velmora_${name} ${scope} velmora_${dep})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(velmora_${name} ${scope} ${ARG_LIBS})
  endif()
endfunction()

# velmora_layer_tests(<layer> [LIBS <extra libraries>])
# One test executable per layer folder of tests/, registered test by test with CTest.
function(velmora_layer_tests layer)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${layer} ${sources})
  velmora_fast_build(test_${layer} tests)
  target_link_libraries(test_${layer} PRIVATE velmora_${layer} velmora_test_support ${ARG_LIBS} GTest::gtest)
  velmora_discover_tests(test_${layer})
endfunction()

# velmora_discover_tests(<test executable> [FAULT_TABLES <suite>...])
# Registers the executable's tests with CTest in batches: the consecutive tests of one suite, at most
# VELMORA_TEST_BATCH_SIZE to a batch, run in one process (cmake/AddTestBatches.cmake lists them when
# CTest starts). Each start of a sanitizer-built test program costs about a CPU-second before its first
# test runs, so one process per test would spend most of the test run starting programs. The suites
# named after FAULT_TABLES (the long fault tables) carry the label line-waits, so that they can be run or
# left out together. Tests find their fixtures through VELMORA_TEST_DATA. One test on its own: the program with
# --gtest_filter.
set(VELMORA_TEST_BATCH_SIZE 8 CACHE STRING "Tests of one suite run in one process")
function(velmora_discover_tests target)
  cmake_parse_arguments(ARG "" "" "FAULT_TABLES" ${ARGN})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(VELMORA_TEST_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(VELMORA_TEST_WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(VELMORA_TEST_DATA [==[${PROJECT_SOURCE_DIR}/tests/data]==])
set(VELMORA_TEST_BATCH_SIZE ${VELMORA_TEST_BATCH_SIZE})
set(VELMORA_FAULT_TABLE_SUITES [==[${ARG_FAULT_TABLES}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/AddTestBatches.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
