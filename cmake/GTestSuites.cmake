# CTest runs a test program one test suite per process: a sanitized program
# takes most of a second to start and to check its heap at exit, which, paid
# once per test, was the larger part of the whole test run. The tests of a
# suite share their process; each still gets a fixture of its own.
#
#   kv_discover_suites(target WORKING_DIRECTORY dir LABELS labels)
#
# After each build of the target, this file runs as a script (cmake -P) over
# `target --gtest_list_tests` and writes one add_test per suite, filtered to
# the suite ("Suite.*"), named after it. Each suite's COST is its number of
# tests, so the big suites start first in a parallel run, and its TIMEOUT
# grows with that number.
#
# A tree may run only some suites of a program (the ThreadSanitizer tree of
# scripts/test runs the suites of the module programs whose code starts
# threads or timers): KV_TEST_SUITE_FILTERS lists "program=regex" entries, and
# only the suites of that program whose names match the regex are defined.

set(KV_SUITE_SECONDS_PER_TEST 60)
set(KV_SUITE_MIN_TIMEOUT 300)

if(CMAKE_SCRIPT_MODE_FILE)
    execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
        WORKING_DIRECTORY "${WORKING_DIR}"
        TIMEOUT ${DISCOVERY_TIMEOUT}
        OUTPUT_VARIABLE listing
        ERROR_VARIABLE listing_errors
        RESULT_VARIABLE listed)
    if(NOT listed EQUAL 0)
        message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${listed}):\n${listing}${listing_errors}")
    endif()
    # A semicolon in a listed name would split the list below.
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites)
    set(suite "")
    foreach(line IN LISTS lines)
        # "Suite." opens a suite, "  Test" belongs to it; typed and value-
        # parameterised names carry a comment after "#".
        string(REGEX REPLACE " *#.*$" "" line "${line}")
        if(line MATCHES "^([^ ].*)\\.$")
            set(suite "${CMAKE_MATCH_1}")
            if(DEFINED SUITE_FILTER AND NOT suite MATCHES "${SUITE_FILTER}")
                set(suite "")
                continue()
            endif()
            list(APPEND suites "${suite}")
            set(count_${suite} 0)
        elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "")
            math(EXPR count_${suite} "${count_${suite}} + 1")
        endif()
    endforeach()
    set(script "")
    foreach(suite IN LISTS suites)
        math(EXPR timeout "${count_${suite}} * ${KV_SUITE_SECONDS_PER_TEST}")
        if(timeout LESS ${KV_SUITE_MIN_TIMEOUT})
            set(timeout ${KV_SUITE_MIN_TIMEOUT})
        endif()
        string(APPEND script
            "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
            "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
            " LABELS [==[${LABELS}]==] COST ${count_${suite}} TIMEOUT ${timeout})\n")
    endforeach()
    file(WRITE "${CTEST_FILE}" "${script}")
    return()
endif()

function(kv_discover_suites target)
    cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;LABELS" "" ${ARGN})
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(tests_file "${base}_suites.cmake")
    set(include_file "${base}_suites_include.cmake")
    set(filter)
    foreach(entry IN LISTS KV_TEST_SUITE_FILTERS)
        if(entry MATCHES "^${target}=(.+)$")
            set(filter -D "SUITE_FILTER=${CMAKE_MATCH_1}")
        endif()
    endforeach()
    add_custom_command(TARGET ${target} POST_BUILD
        BYPRODUCTS "${tests_file}"
        COMMAND "${CMAKE_COMMAND}"
            -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "WORKING_DIR=${ARG_WORKING_DIRECTORY}"
            -D "LABELS=${ARG_LABELS}"
            -D "CTEST_FILE=${tests_file}"
            -D "DISCOVERY_TIMEOUT=60"
            ${filter}
            -P "${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake"
        VERBATIM)
    file(WRITE "${include_file}"
        "if(EXISTS [==[${tests_file}]==])\n"
        "  include([==[${tests_file}]==])\n"
        "else()\n"
        "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
