# Cross-build for 32-bit Windows (see mingw-w64.cmake): the bitness of most installed driver controls.
set(KKT_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# SSE2 arithmetic as on 64-bit: the x87 unit keeps 80-bit intermediates, so a date, a time or a sum
# computed here would differ in its last bits from the same computation on 64-bit (every processor that
# runs a supported Windows has SSE2).
# No functions split into a hot and a cold part: an empty cold part gets an empty unwind entry at the
# start of the next function's cold part, and the unwinder's binary search can then step past that
# function, so an exception thrown in it is never caught (see mingw-w64-unwind-check.py, which the tests
# run on every program of the build).
set(kkt_i686_flags "-msse2 -mfpmath=sse -fno-reorder-blocks-and-partition")
set(CMAKE_C_FLAGS_INIT "${kkt_i686_flags}")
set(CMAKE_CXX_FLAGS_INIT "${kkt_i686_flags}")
# The runtime is linked per program, by whether the program loads Qt (mingw-w64-runtime.cmake), not
# statically for all.
set(CMAKE_EXE_LINKER_FLAGS_INIT "")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "")
# A build folder configured before keeps the flags of then in its cache: brought up to these.
foreach(kkt_language C CXX)
    if(DEFINED CACHE{CMAKE_${kkt_language}_FLAGS} AND NOT CMAKE_${kkt_language}_FLAGS MATCHES "-fno-reorder-blocks-and-partition")
        string(REPLACE "-msse2 -mfpmath=sse" "" kkt_flags "${CMAKE_${kkt_language}_FLAGS}")
        string(STRIP "${kkt_flags} ${kkt_i686_flags}" kkt_flags)
        set(CMAKE_${kkt_language}_FLAGS "${kkt_flags}" CACHE STRING "Flags used by the compiler" FORCE)
    endif()
endforeach()
foreach(kkt_kind EXE SHARED)
    if(CMAKE_${kkt_kind}_LINKER_FLAGS MATCHES "^ *-static *$")
        set(CMAKE_${kkt_kind}_LINKER_FLAGS "" CACHE STRING "Flags used by the linker" FORCE)
    endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-runtime.cmake)
