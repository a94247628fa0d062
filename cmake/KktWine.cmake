# The Windows tests of a mingw-w64 cross-build run through Wine, each in the Wine prefix below the build
# folder; the ctest fixture kkt_wine_prefix makes that prefix before the first of them.
find_program(KKT_WINE wine REQUIRED)
set(KKT_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
    env -u DISPLAY WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= WINEPREFIX=${KKT_WINE_PREFIX} ${KKT_WINE})
set(KKT_WINE_FIXTURE kkt_wine_prefix)
