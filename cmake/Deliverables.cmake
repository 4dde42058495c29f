# Helpers that declare a deliverable, its links and its tests in a few lines.
#
#   kv_library(commonry SOURCES a.cpp b.cpp LINKS rtl PRIVATE_LINKS z)
#   kv_program(toolhost SOURCES main.cpp LINKS commonry)
#   kv_plugin(ledgerplug SOURCES ... LINKS ledgerwise)
#   kv_tests(commonry SOURCES tests/a_test.cpp LINKS commonry [DATABASE])
#
# Every deliverable sees the source root on its include path, so headers are
# included by their path from the root ("platform/rtl/rtlCurrency.h").

function(kv_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

function(kv_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()

function(kv_plugin name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KV_PLUGIN_DIR})
endfunction()

# One test program per folder: <name>_tests, run in the folder's source directory
# (so tests reach their data files as "tests/..."; never through __FILE__, which
# the compiler cache may rewrite). DATABASE marks tests that need the
# throw-away PostgreSQL cluster; they get the label "database".
function(kv_tests name)
    if(NOT KV_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "DATABASE" "" "SOURCES;LINKS" ${ARGN})
    set(target ${name}_tests)
    add_executable(${target} ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} kvtesting GTest::gtest GTest::gmock)
    set(labels unit)
    if(ARG_DATABASE)
        set(labels database)
    endif()
    gtest_discover_tests(${target}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        PROPERTIES LABELS "${labels}"
        DISCOVERY_TIMEOUT 60)
endfunction()

# A folder that is one deliverable: every *.cpp of the folder is its source and
# every tests/*_test.cpp one of its tests.
#   kv_folder_library(commonry LINKS rtl PRIVATE_LINKS ZLIB::ZLIB TEST_LINKS ...)
function(kv_folder_library name)
    cmake_parse_arguments(ARG "DATABASE" "" "LINKS;PRIVATE_LINKS;TEST_LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
    kv_library(${name} SOURCES ${sources} LINKS ${ARG_LINKS} PRIVATE_LINKS ${ARG_PRIVATE_LINKS})
    if(tests)
        set(db)
        if(ARG_DATABASE)
            set(db DATABASE)
        endif()
        kv_tests(${name} SOURCES ${tests} LINKS ${name} ${ARG_TEST_LINKS} ${db})
    endif()
endfunction()
