# Helpers that declare a deliverable, its links and its tests in a few lines.
#
#   kv_library(commonry SOURCES a.cpp b.cpp LINKS rtl PRIVATE_LINKS z)
#   kv_program(toolhost SOURCES main.cpp LINKS commonry)
#   kv_plugin(ledgerplug SOURCES ... LINKS ledgerwise)
#   kv_tests(commonry SOURCES tests/a_test.cpp LINKS commonry [DATABASE])
#   kv_deliverable(frameheart FOLDERS objects engines ... LINKS commonry)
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
# the compiler cache may rewrite). FOLDER names that directory when it is not
# the current one. DATABASE marks tests that need the throw-away PostgreSQL
# cluster; they get the label "database". A tree configured with
# KV_TEST_PROGRAMS defines only the test programs listed there.
function(kv_tests name)
    if(NOT KV_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "DATABASE" "FOLDER" "SOURCES;LINKS" ${ARGN})
    if(NOT ARG_FOLDER)
        set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(target ${name}_tests)
    if(KV_TEST_PROGRAMS AND NOT target IN_LIST KV_TEST_PROGRAMS)
        return()
    endif()
    add_executable(${target} ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} kvtesting GTest::gtest GTest::gmock)
    set(labels unit)
    if(ARG_DATABASE)
        set(labels database)
    endif()
    gtest_discover_tests(${target}
        WORKING_DIRECTORY ${ARG_FOLDER}
        PROPERTIES LABELS "${labels}"
        DISCOVERY_TIMEOUT 60)
endfunction()

# A deliverable gathered from several subsystem folders, given relative to the
# current directory: one library of every *.cpp of every folder that exists,
# and one test program per folder of its tests/*_test.cpp, run in that folder.
# The first folder listed names its test program after the deliverable
# (frameheart_tests), the others after the deliverable and the folder
# (frameheart_engines_tests). Until one of the folders has a source the
# deliverable is not built.
#   kv_deliverable(frameheart FOLDERS objects engines sql protocols graphics
#                  LINKS commonry PRIVATE_LINKS ZLIB::ZLIB TEST_LINKS ... [DATABASE])
function(kv_deliverable name)
    cmake_parse_arguments(ARG "DATABASE" "" "FOLDERS;LINKS;PRIVATE_LINKS;TEST_LINKS" ${ARGN})
    set(sources)
    foreach(folder ${ARG_FOLDERS})
        if(NOT folder STREQUAL "." AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${folder} is part of the deliverable ${name}, "
                "which ${CMAKE_CURRENT_LIST_FILE} declares; it takes no CMakeLists.txt of its own")
        endif()
        file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND sources ${folder_sources})
    endforeach()
    if(NOT sources)
        return()
    endif()
    kv_library(${name} SOURCES ${sources} LINKS ${ARG_LINKS} PRIVATE_LINKS ${ARG_PRIVATE_LINKS})

    set(db)
    if(ARG_DATABASE)
        set(db DATABASE)
    endif()
    list(GET ARG_FOLDERS 0 first)
    foreach(folder ${ARG_FOLDERS})
        get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ABSOLUTE)
        file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
        if(NOT tests)
            continue()
        endif()
        set(tests_name ${name})
        if(NOT folder STREQUAL first)
            get_filename_component(folder_name ${dir} NAME)
            set(tests_name ${name}_${folder_name})
        endif()
        kv_tests(${tests_name} SOURCES ${tests} LINKS ${name} ${ARG_TEST_LINKS} ${db} FOLDER ${dir})
    endforeach()
endfunction()

# A folder that is one deliverable: every *.cpp of the folder is its source and
# every tests/*_test.cpp one of its tests.
#   kv_folder_library(commonry LINKS rtl PRIVATE_LINKS ZLIB::ZLIB TEST_LINKS ...)
function(kv_folder_library name)
    kv_deliverable(${name} FOLDERS . ${ARGN})
endfunction()
