include_guard(GLOBAL)
# The Windows tests of a mingw-w64 cross-build run through Wine, each in the Wine prefix below the build
# folder; the ctest fixture kkt_wine_prefix makes that prefix before the first of them. A test
# executable runs through wine-test.sh, which fails it on a crash whatever exit code Wine reports.
find_program(KKT_WINE wine REQUIRED)
set(KKT_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(KKT_WINE_FIXTURE kkt_wine_prefix)
if(KKT_WINDOWS_QT_DIR)
    # Qt's DLLs, and through them its plugins, are found in Qt's own folder.
    set(KKT_WINE_DLL_DIR ${KKT_WINDOWS_QT_DIR}/bin)
else()
    set(KKT_WINE_DLL_DIR -)
endif()
# The Windows the tests run on (cmake/wine-env.sh): the 32-bit build on Windows 7, the oldest the program
# runs on, where Qt takes the input path of a system without pointer messages; the 64-bit one on
# Windows 10 with pointer messages, and some of its entries again on Windows 7 (kkt_windows7_test below).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(KKT_WINE_WINDOWS win7)
else()
    set(KKT_WINE_WINDOWS win10)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env KKT_WINE_WINDOWS=${KKT_WINE_WINDOWS}
    sh ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${KKT_WINE_PREFIX} ${KKT_WINE_DLL_DIR})
# wine-prefix.sh <prefix> [servers...] for the tests' prefix, of the build's Windows.
set(KKT_WINE_PREFIX_COMMAND env KKT_WINE_WINDOWS=${KKT_WINE_WINDOWS} sh ${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh)
set(KKT_TEST_LAUNCHER sh ${PROJECT_SOURCE_DIR}/cmake/wine-test.sh ${KKT_WINE_PREFIX})
if(KKT_WINDOWS_QT_DIR)
    set(KKT_TEST_LAUNCHER env KKT_WINE_WINDOWS=${KKT_WINE_WINDOWS} KKT_WINE_DLL_PATH=${KKT_WINE_DLL_DIR}
        ${KKT_TEST_LAUNCHER})
else()
    set(KKT_TEST_LAUNCHER env KKT_WINE_WINDOWS=${KKT_WINE_WINDOWS} ${KKT_TEST_LAUNCHER})
endif()

# An entry that runs in a prefix of its own instead of the tests' one, made as that one is, reporting the
# given Windows (win7 or win10): kkt_wine_prefix_test(<name> PREFIX <folder> WINDOWS <version>
# COMMAND <test executable> [arguments...] [SERVERS <COM servers...>]) adds <name>, run through the
# launcher in that prefix, with the given servers registered there first.
function(kkt_wine_prefix_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;WINDOWS" "COMMAND;SERVERS")
    get_filename_component(prefix_name ${arg_PREFIX} NAME)
    set(make_prefix env KKT_WINE_WINDOWS=${arg_WINDOWS} sh ${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh ${arg_PREFIX})
    if(NOT TEST kkt_${prefix_name})
        add_test(NAME kkt_${prefix_name} COMMAND ${make_prefix})
        set_tests_properties(kkt_${prefix_name} PROPERTIES FIXTURES_SETUP kkt_${prefix_name} TIMEOUT 300)
    endif()
    set(fixtures kkt_${prefix_name})
    if(arg_SERVERS)
        add_test(NAME ${name}_servers COMMAND ${make_prefix} ${arg_SERVERS})
        set_tests_properties(${name}_servers PROPERTIES
            FIXTURES_SETUP ${name}_servers FIXTURES_REQUIRED kkt_${prefix_name} TIMEOUT 120)
        list(APPEND fixtures ${name}_servers)
    endif()
    add_test(NAME ${name} COMMAND env KKT_WINE_WINDOWS=${arg_WINDOWS} KKT_WINE_DLL_PATH=${KKT_WINE_DLL_DIR}
        sh ${PROJECT_SOURCE_DIR}/cmake/wine-test.sh ${arg_PREFIX} ${arg_COMMAND})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
endfunction()

# A 64-bit build's entries that also run on Windows 7 share one such prefix.
function(kkt_windows7_test name)
    kkt_wine_prefix_test(${name} PREFIX ${CMAKE_BINARY_DIR}/wineprefix-win7 WINDOWS win7 ${ARGN})
endfunction()

# The 32-bit compiler's exceptions unwind by DWARF tables, which the build's programs must not corrupt
# (see mingw-w64-unwind-check.py); checked on the built programs, since this machine may run none of them.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_test(NAME mingw_unwind_tables
        COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-unwind-check.py ${CMAKE_OBJDUMP} ${CMAKE_BINARY_DIR})
endif()
