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
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${KKT_WINE_PREFIX} ${KKT_WINE_DLL_DIR})
set(KKT_TEST_LAUNCHER sh ${PROJECT_SOURCE_DIR}/cmake/wine-test.sh ${KKT_WINE_PREFIX})
if(KKT_WINDOWS_QT_DIR)
    set(KKT_TEST_LAUNCHER env KKT_WINE_DLL_PATH=${KKT_WINE_DLL_DIR} ${KKT_TEST_LAUNCHER})
endif()

# The 32-bit compiler's exceptions unwind by DWARF tables, which the build's programs must not corrupt
# (see mingw-w64-unwind-check.py); checked on the built programs, since this machine may run none of them.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_test(NAME mingw_unwind_tables
        COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-unwind-check.py ${CMAKE_OBJDUMP} ${CMAKE_BINARY_DIR})
endif()
