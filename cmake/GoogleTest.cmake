# GoogleTest from Debian's sources, built by each build for its own target.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# One test program: discovered case by case natively; run whole under Wine, where every
# extra process start costs time.
function(companion_add_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        COMPANION_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
        set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1")
    endif()
endfunction()

# The cases of a Windows test program that `filter` picks, run again on screens of 144 and
# 192 dots per inch: each density has a Wine prefix of its own (scripts/wine-env.sh).
function(companion_add_dpi_runs name filter)
    if(NOT CMAKE_CROSSCOMPILING)
        return()
    endif()
    foreach(dpi 144 192)
        add_test(NAME ${name}_dpi${dpi} COMMAND ${name} --gtest_color=no --gtest_filter=${filter})
        set_tests_properties(${name}_dpi${dpi} PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE
            ENVIRONMENT COMPANION_DPI=${dpi})
    endforeach()
endfunction()

# A Windows test program run once more in a 64-bit prefix, where it is a 32-bit program on
# 64-bit Windows (WoW64), as most users run the software: test NAME_win64, label win64. Each
# run is a Wine session of its own that makes the prefix once and ends its Windows processes
# afterwards; the runs are serial, so no two sessions ever share the prefix.
function(companion_add_win64_run name)
    add_test(NAME ${name}_win64
        COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/wine-session.sh
            ${PROJECT_SOURCE_DIR}/scripts/winerun $<TARGET_FILE:${name}> --gtest_color=no ${ARGN})
    set_tests_properties(${name}_win64 PROPERTIES LABELS win64 RUN_SERIAL TRUE TIMEOUT 900
        ENVIRONMENT
        "COMPANION_WINEARCH=win64;COMPANION_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix64;COMPANION_EXPECT_WOW64=1")
endfunction()
