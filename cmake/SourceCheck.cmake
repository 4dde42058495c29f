# Every source compiles by itself: in a unity tree (KV_UNITY) a source of a
# batch may lean on a header that an earlier source of its batch included,
# and builds there while it fails in a tree built source by source (a
# developer's test tree; scripts/build's build/, what scripts/run builds, is
# compiled in the same batches as CI's). The target kv_sources
# checks each batched source but the first of its batch (compiled with
# nothing of its batch before it) once more, alone (those of the libraries,
# plug-ins and programs, and of the test programs and benchmarks, which a
# developer's tree compiles one by one): for every target compiled in
# batches, an object library <target>_alone holds its batched sources, one
# unit each, with the target's own include paths, macros, options and
# precompiled header, and compiles them with -fsyntax-only (the check is
# whether they compile, so no code is made and none is optimised; the
# precompiled header spares the parse of the heavy headers, as it does in
# the tree scripts/build makes); scripts/syntax-only then leaves an empty
# object file, so that a unit is checked again only when it changes. Defined
# in a unity tree with KV_CHECK_SOURCES (on with KV_CHECK_HEADERS) and built
# when asked for (KV_TEST_CHECK_SOURCES=ON scripts/test builds it beside the
# tree).
option(KV_CHECK_SOURCES "Define the target kv_sources, which compiles each source of a unity batch by itself"
    ${KV_CHECK_HEADERS})

# Called by kv_unity_batch with the batched sources of a target built in
# batches.
function(kv_note_batched_sources target)
    # Every batch of one source: nothing to check.
    if(NOT ARGN)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY KV_BATCHED_TARGETS ${target})
    set_target_properties(${target} PROPERTIES KV_BATCHED_SOURCES "${ARGN}")
endfunction()

# Called once every target has all its sources and its precompiled header
# (kv_finish_targets).
function(kv_check_sources)
    if(NOT KV_UNITY OR NOT KV_CHECK_SOURCES)
        return()
    endif()
    get_property(targets GLOBAL PROPERTY KV_BATCHED_TARGETS)
    set(checks)
    foreach(target ${targets})
        get_target_property(sources ${target} KV_BATCHED_SOURCES)
        set(check ${target}_alone)
        add_library(${check} OBJECT EXCLUDE_FROM_ALL ${sources})
        foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_FEATURES)
            set_property(TARGET ${check} PROPERTY ${property} "$<TARGET_PROPERTY:${target},${property}>")
        endforeach()
        set(options "$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>")
        # Position-independent as the target's own units, so that its
        # precompiled header serves: -fPIE for a program, ahead of its options
        # as the program's own flag stands (a library it links may add -fPIC
        # after it), -fPIC for a library.
        get_target_property(type ${target} TYPE)
        get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
        if(type STREQUAL "EXECUTABLE")
            set_target_properties(${check} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
            if(pic)
                set(options "-fPIE;${options}")
            endif()
        elseif(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
            # and the library's own export macro, which its header was made with
            set_target_properties(${check} PROPERTIES POSITION_INDEPENDENT_CODE ON)
            get_target_property(symbol ${target} DEFINE_SYMBOL)
            if(NOT symbol)
                string(MAKE_C_IDENTIFIER "${target}_EXPORTS" symbol)
            endif()
            target_compile_definitions(${check} PRIVATE ${symbol})
        elseif(pic)
            set_target_properties(${check} PROPERTIES POSITION_INDEPENDENT_CODE ON)
        else()
            set_target_properties(${check} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        endif()
        set_property(TARGET ${check} PROPERTY COMPILE_OPTIONS "${options};-fsyntax-only")
        set_target_properties(${check} PROPERTIES UNITY_BUILD OFF
            CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/scripts/syntax-only;${CMAKE_CXX_COMPILER_LAUNCHER}")
        # The target's own precompiled header, or the one it shares.
        get_target_property(donor ${target} KV_PCH_REUSE)
        get_target_property(own_header ${target} PRECOMPILE_HEADERS)
        if(donor)
            target_precompile_headers(${check} REUSE_FROM ${donor})
        elseif(own_header)
            target_precompile_headers(${check} REUSE_FROM ${target})
        endif()
        # After the target: the headers its custom commands write (the
        # track-and-trace services of the stock library) are there by then.
        add_dependencies(${check} ${target})
        list(APPEND checks ${check})
    endforeach()
    add_custom_target(kv_sources DEPENDS ${checks})
endfunction()
