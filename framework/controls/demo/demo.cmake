# The controls' demo (not installed), and its headless render in both
# directions as a test.
if(NOT KV_TEST_PROGRAMS AND TARGET gridworks)
    kv_program(gridworks_demo SOURCES ${CMAKE_CURRENT_LIST_DIR}/gridworks_demo.cpp LINKS gridworks)
    if(KV_BUILD_TESTS)
        add_test(NAME GridworksDemo.GrabsLeftToRight
            COMMAND gridworks_demo --grab ${CMAKE_CURRENT_BINARY_DIR}/gridworks_demo.png)
        add_test(NAME GridworksDemo.GrabsRightToLeft
            COMMAND gridworks_demo --rtl --grab ${CMAKE_CURRENT_BINARY_DIR}/gridworks_demo_rtl.png)
        set_tests_properties(GridworksDemo.GrabsLeftToRight GridworksDemo.GrabsRightToLeft PROPERTIES
            LABELS unit ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
endif()
