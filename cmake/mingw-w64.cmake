# Cross-build for Windows with Debian's mingw-w64, for the architecture the including toolchain file sets
# in KKT_MINGW_ARCH (x86_64 or i686); the tests run through Wine. The posix thread variant of the compiler
# is the one GoogleTest and Qt for Windows are built with. Our executables link the compiler's runtime
# statically, so the Qt-free test executables need no DLLs beside them; the Qt DLLs bring their own copy.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${KKT_MINGW_ARCH})

set(CMAKE_C_COMPILER ${KKT_MINGW_ARCH}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${KKT_MINGW_ARCH}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${KKT_MINGW_ARCH}-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KKT_MINGW_ARCH}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
