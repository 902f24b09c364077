# GoogleTest from Debian's sources, built by each build for its own target.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# Every ctest entry of a Windows program runs in a Wine session of its own in the parallel
# test run (scripts/wine-ctest.sh): one slot of the resource "wine", whose id names the
# session's folder; its screenshots go to artifacts/NAME. COST (about the seconds it takes
# here) starts the long entries first on a run that has no timings of its own yet.
function(companion_windows_entry name cost)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT COMPANION_TEST_NAME=${name})
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS wine:1 COST ${cost})
endfunction()

# One test program: discovered case by case natively; run whole under Wine, where every
# extra process start costs time. SHARDS N (Windows only) splits its cases into N entries
# NAME_shardKofN that run at once, through GoogleTest's own sharding; COST is the whole
# program's. NO_ENTRY (Windows only): the program alone, its entries made by the caller.
function(companion_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NO_ENTRY" "SHARDS;COST" "")
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        COMPANION_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(NOT arg_COST)
        set(arg_COST 5)
    endif()
    if(CMAKE_CROSSCOMPILING AND arg_NO_ENTRY)
        return()
    elseif(CMAKE_CROSSCOMPILING)
        companion_add_windows_entries(${name} "${arg_SHARDS}" ${arg_COST} "" "" COMMAND ${name})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1")
    endif()
endfunction()

# The entry NAME running COMMAND (a program target first, so that Wine runs it), or its
# shards; `environment` and `labels` are lists.
function(companion_add_windows_entries name shards cost environment labels)
    cmake_parse_arguments(PARSE_ARGV 5 arg "" "" "COMMAND")
    if(NOT shards OR shards LESS 2)
        set(entries ${name})
        set(shards 1)
        set(share ${cost})
    else()
        set(entries)
        foreach(number RANGE 1 ${shards})
            list(APPEND entries ${name}_shard${number}of${shards})
        endforeach()
        math(EXPR share "(${cost} + ${shards} - 1) / ${shards}")
    endif()
    set(index 0)
    foreach(entry ${entries})
        add_test(NAME ${entry} COMMAND ${arg_COMMAND} --gtest_color=no)
        set(entry_environment ${environment})
        if(shards GREATER 1)
            list(APPEND entry_environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
        endif()
        set_tests_properties(${entry} PROPERTIES TIMEOUT 900)
        if(entry_environment)
            set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${entry_environment}")
        endif()
        if(labels)
            set_tests_properties(${entry} PROPERTIES LABELS "${labels}")
        endif()
        companion_windows_entry(${entry} ${share})
        math(EXPR index "${index} + 1")
    endforeach()
endfunction()

# The cases of a Windows test program that `filter` picks, run again on screens of 144 and
# 192 dots per inch: each density has a Wine prefix of its own (scripts/wine-env.sh).
function(companion_add_dpi_runs name filter)
    if(NOT CMAKE_CROSSCOMPILING)
        return()
    endif()
    foreach(dpi 144 192)
        add_test(NAME ${name}_dpi${dpi} COMMAND ${name} --gtest_color=no --gtest_filter=${filter})
        set_tests_properties(${name}_dpi${dpi} PROPERTIES TIMEOUT 600
            ENVIRONMENT COMPANION_DPI=${dpi})
        companion_windows_entry(${name}_dpi${dpi} 10)
    endforeach()
endfunction()

# A Windows test program run once more in a 64-bit prefix, where it is a 32-bit program on
# 64-bit Windows (WoW64), as most users run the software: test NAME_win64, label win64, or
# its shards with SHARDS N.
function(companion_add_win64_run name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS;COST" "")
    if(NOT arg_COST)
        set(arg_COST 10)
    endif()
    companion_add_windows_entries(${name}_win64 "${arg_SHARDS}" ${arg_COST}
        "COMPANION_WINEARCH=win64;COMPANION_EXPECT_WOW64=1" win64 COMMAND ${name})
endfunction()
