# Unity builds (KV_UNITY, on by default in a Release build): the sources of each
# target are compiled in batches of KV_UNITY_BATCH, one translation unit per
# batch, so the headers they share are parsed, and their templates instantiated
# and optimized, once per batch instead of once per source.
#
# The batches are fixed by each source's place in its target (the first
# KV_UNITY_BATCH sources, the next ...), so keeping one source apart leaves the
# other batches as they are. A batch is one unit: names in unnamed namespaces
# and static functions of its sources share one scope. Sources whose
# file-local names clash with another source of their batch are listed in
# KV_UNITY_APART (cmake/UnityApart.cmake, paths from the source root) and are
# compiled on their own; a new source best gives its file-local helpers names
# of its own instead. Generated sources and sources with compile flags of
# their own are compiled on their own too.
#
# The batches are assigned once every target has all its sources, at the end
# of the top directory (kv_finish_targets, cmake/Deliverables.cmake). Each
# target's number of compiled units is left in its property KV_UNITY_UNITS.
#
# Every tree, unity or not, writes its batches to unity-batches.txt in the
# build folder, and the test UnityCheck.Batches (scripts/unitycheck) fails
# when two sources of one batch define file-local functions of one name with
# different parameters: such a pair compiles into one overload set in the
# batch, where a call may quietly take the other source's function, so the
# unit-by-unit test tree finds it before a release build compiles it.

include(UnityApart)

function(kv_unity_targets_of dir result)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        kv_unity_targets_of(${subdir} more)
        list(APPEND targets ${more})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

function(kv_unity_batch target)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(index 0)
    set(batched 0)
    set(alone 0)
    set(groups)
    set(batched_paths)
    foreach(source ${sources})
        if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cxx|cc)$")
            continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
        math(EXPR batch "${index} / ${KV_UNITY_BATCH}")
        math(EXPR index "${index} + 1")
        if(relative IN_LIST KV_UNITY_APART)
            math(EXPR alone "${alone} + 1")
            continue()
        endif()
        # Generated sources (embedded resources, a test program's folder) hold
        # data, not code that shares headers; a source with flags of its own
        # needs a unit of its own.
        string(FIND "${path}" "${PROJECT_BINARY_DIR}/" in_binary_dir)
        if(in_binary_dir EQUAL 0)
            continue()
        endif()
        set(own_flags FALSE)
        foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_PRECOMPILE_HEADERS)
            get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
            if(value)
                set(own_flags TRUE)
            endif()
        endforeach()
        if(own_flags)
            math(EXPR alone "${alone} + 1")
            continue()
        endif()
        set_source_files_properties(${path} TARGET_DIRECTORY ${target}
            PROPERTIES UNITY_GROUP "${target}_${batch}")
        math(EXPR batched "${batched} + 1")
        # A batch's first source is compiled with nothing of the batch before
        # it, as it would be alone: only the others need the source check.
        if(DEFINED batch_${batch})
            list(APPEND batched_paths ${path})
        endif()
        list(APPEND groups ${batch})
        string(APPEND batch_${batch} "\t${path}")
    endforeach()
    set(lines)
    foreach(batch ${groups})
        if(DEFINED batch_${batch})
            string(APPEND lines "${target}_${batch}${batch_${batch}}\n")
            unset(batch_${batch})
        endif()
    endforeach()
    set_property(GLOBAL APPEND_STRING PROPERTY KV_UNITY_BATCH_LINES "${lines}")
    if(NOT KV_UNITY)
        return()
    endif()
    # The units that parse the target's headers: its batches and the sources
    # compiled on their own.
    set(units ${batched})
    if(batched GREATER 1)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
        kv_note_batched_sources(${target} ${batched_paths})
        list(REMOVE_DUPLICATES groups)
        list(LENGTH groups units)
    endif()
    math(EXPR units "${units} + ${alone}")
    set_target_properties(${target} PROPERTIES KV_UNITY_UNITS ${units})
endfunction()

function(kv_unity_batches)
    kv_unity_targets_of(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        kv_unity_batch(${target})
    endforeach()
    get_property(lines GLOBAL PROPERTY KV_UNITY_BATCH_LINES)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/unity-batches.txt CONTENT "${lines}")
    if(KV_BUILD_TESTS)
        find_package(Python3 REQUIRED COMPONENTS Interpreter)
        add_test(NAME UnityCheck.Batches
            COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/unitycheck ${PROJECT_BINARY_DIR}/unity-batches.txt)
        add_test(NAME UnityCheck.Fixtures
            COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${PROJECT_SOURCE_DIR}/scripts/tests -p unitycheck_test.py)
        set_tests_properties(UnityCheck.Batches UnityCheck.Fixtures PROPERTIES
            LABELS unit ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
    endif()
endfunction()
