# Run by CTest when it reads the test list (see velmora_discover_tests): lists the tests of
# VELMORA_TEST_PROGRAM and adds one CTest test per batch of consecutive tests of one suite.
# A suite that fits one batch is named by the suite ("CSiteStoreTest"), a longer one by its batches
# ("CSiteStoreTest (2/3)"); the output of a failed batch names the failed tests.
if(NOT EXISTS "${VELMORA_TEST_PROGRAM}")
  add_test("${VELMORA_TEST_PROGRAM}_NOT_BUILT" "${VELMORA_TEST_PROGRAM}")
  return()
endif()

set(ENV{VELMORA_TEST_DATA} "${VELMORA_TEST_DATA}")
execute_process(COMMAND "${VELMORA_TEST_PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${VELMORA_TEST_WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listing_result)
if(NOT listing_result EQUAL 0)
  message(FATAL_ERROR "${VELMORA_TEST_PROGRAM} --gtest_list_tests failed (${listing_result}):\n${listing_errors}")
endif()

function(velmora_add_suite_batches suite tests)
  set(size ${VELMORA_TEST_BATCH_SIZE})
  list(FIND VELMORA_FAULT_TABLE_SUITES "${suite}" table)
  list(LENGTH tests count)
  math(EXPR batches "(${count} + ${size} - 1) / ${size}")
  foreach(batch RANGE 1 ${batches})
    math(EXPR first "(${batch} - 1) * ${size}")
    list(SUBLIST tests ${first} ${size} batch_tests)
    if(batches EQUAL 1)
      set(name "${suite}")
      set(filter "${suite}.*")
    else()
      set(name "${suite} (${batch}/${batches})")
      list(TRANSFORM batch_tests PREPEND "${suite}.")
      string(REPLACE ";" ":" filter "${batch_tests}")
    endif()
    add_test("${name}" "${VELMORA_TEST_PROGRAM}" "--gtest_filter=${filter}")
    set_tests_properties("${name}" PROPERTIES
                         WORKING_DIRECTORY "${VELMORA_TEST_WORKING_DIRECTORY}"
                         ENVIRONMENT "VELMORA_TEST_DATA=${VELMORA_TEST_DATA}")
    if(NOT table EQUAL -1)
      # The fault tables, on the line's own clock: a label of their own, so that they can be run, or left
      # out, together (ctest -L line-waits).
      set_tests_properties("${name}" PROPERTIES LABELS line-waits)
    endif()
  endforeach()
endfunction()

# The listing: "Suite." (a typed or value-parameterised one with "  # ..." after it), then
# "  Test" lines (with "  # GetParam() = ..." after a parameterised one).
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(suite_tests "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    if(suite_tests)
      velmora_add_suite_batches("${suite}" "${suite_tests}")
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(suite_tests "")
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    list(APPEND suite_tests "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(suite_tests)
  velmora_add_suite_batches("${suite}" "${suite_tests}")
endif()
