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
function(tavo_add_test_suite name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} tavo_test_support GTest::gtest)
    target_compile_options(${name} PRIVATE ${TAVO_WARNINGS})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "TAVO_TEST=1")
endfunction()
