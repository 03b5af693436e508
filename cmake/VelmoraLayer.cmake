# velmora_layer(<name> DEPENDS <lower layers> [LIBS <system libraries>])
# One folder, one static library: every .cpp of the folder, headers included as "<layer>/File.h".
# A layer without sources yet is an interface library, so the layer chain stays whole.
function(velmora_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  # A folder's main.cpp is its program, not part of the library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(velmora_${name} STATIC ${sources})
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
  target_link_libraries(test_${layer} PRIVATE velmora_${layer} velmora_test_support ${ARG_LIBS} GTest::gtest)
  velmora_discover_tests(test_${layer})
endfunction()

# velmora_discover_tests(<test executable>)
# Registers every test of the executable with CTest; tests find their fixtures through VELMORA_TEST_DATA.
function(velmora_discover_tests target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "VELMORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
