# One static library per layer: a folder and the files it lists by name.

set(TAVO_WARNINGS -Wall -Wextra -Wshadow -Wno-unused-parameter)

function(tavo_add_layer target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    target_compile_options(${target} PRIVATE ${TAVO_WARNINGS})
endfunction()

# A GoogleTest executable for one layer, discovered by CTest.
# ALONE: a gtest filter of the suite's tests that need the display's keyboard
# focus or count what their window paints; every test shares one display, so
# a window another test opens meanwhile would take the focus from them, or
# uncover part of theirs (the display asks for it to be painted again). They
# run on their own.
function(tavo_add_test_suite name)
    cmake_parse_arguments(ARG "" "ALONE" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} tavo_test_support GTest::gtest)
    target_compile_options(${name} PRIVATE ${TAVO_WARNINGS})
    if(ARG_ALONE)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_ALONE}"
            PROPERTIES ENVIRONMENT "TAVO_TEST=1")
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_ALONE}"
            PROPERTIES ENVIRONMENT "TAVO_TEST=1" RUN_SERIAL TRUE)
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "TAVO_TEST=1")
    endif()
endfunction()
