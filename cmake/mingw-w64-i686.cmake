# Cross-build for 32-bit Windows (see mingw-w64.cmake): the bitness of most installed driver controls.
set(KKT_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# SSE2 arithmetic as on 64-bit: the x87 unit keeps 80-bit intermediates, so a date, a time or a sum
# computed here would differ in its last bits from the same computation on 64-bit (every processor that
# runs a supported Windows has SSE2).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
