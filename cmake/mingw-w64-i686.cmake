# Cross-build for 32-bit Windows (see mingw-w64.cmake): the bitness of most installed driver controls.
set(KKT_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
