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
# Windows 10 with pointer messages, and some of its entries again on Windows 7 (kkt_windows7_test).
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

# A 64-bit build's entries that also run on Windows 7, each in the prefix below, made as the tests' own
# is: kkt_windows7_test(<name> COMMAND <test executable> [arguments...] [SERVERS <COM servers...>]) adds
# <name>, run through the launcher in that prefix, with the given servers registered there first.
set(KKT_WINE_PREFIX_WIN7 ${CMAKE_BINARY_DIR}/wineprefix-win7)
function(kkt_windows7_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMMAND;SERVERS")
    if(NOT TEST kkt_wine_prefix_win7)
        add_test(NAME kkt_wine_prefix_win7
            COMMAND env KKT_WINE_WINDOWS=win7 sh ${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh ${KKT_WINE_PREFIX_WIN7})
        set_tests_properties(kkt_wine_prefix_win7 PROPERTIES FIXTURES_SETUP kkt_wine_prefix_win7 TIMEOUT 300)
    endif()
    set(fixtures kkt_wine_prefix_win7)
    if(arg_SERVERS)
        add_test(NAME ${name}_servers COMMAND env KKT_WINE_WINDOWS=win7
            sh ${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh ${KKT_WINE_PREFIX_WIN7} ${arg_SERVERS})
        set_tests_properties(${name}_servers PROPERTIES
            FIXTURES_SETUP ${name}_servers FIXTURES_REQUIRED kkt_wine_prefix_win7 TIMEOUT 120)
        list(APPEND fixtures ${name}_servers)
    endif()
    add_test(NAME ${name} COMMAND env KKT_WINE_WINDOWS=win7 KKT_WINE_DLL_PATH=${KKT_WINE_DLL_DIR}
        sh ${PROJECT_SOURCE_DIR}/cmake/wine-test.sh ${KKT_WINE_PREFIX_WIN7} ${arg_COMMAND})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
endfunction()

# The 32-bit compiler's exceptions unwind by DWARF tables, which the build's programs must not corrupt
# (see mingw-w64-unwind-check.py); checked on the built programs, since this machine may run none of them.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_test(NAME mingw_unwind_tables
        COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-unwind-check.py ${CMAKE_OBJDUMP} ${CMAKE_BINARY_DIR})
endif()
