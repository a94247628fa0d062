# The benchmarks need Google Benchmark; without it they are left out with a note, not a failure.
if(KKT_BUILD_BENCH)
    find_package(benchmark QUIET)
    if(benchmark_FOUND)
        add_subdirectory(bench)
    else()
        message(STATUS "Benchmarks left out: Google Benchmark (libbenchmark-dev) not found")
    endif()
endif()
