# Instrumentation that must reach every target, so it is set before any target is made.
#
# KKT_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer. Undefined behaviour stops the program
# instead of printing a line and going on, so a test that meets it fails.
# KKT_FUZZ: coverage for libFuzzer in all our code (the fuzz targets themselves link the fuzzer's main in
# fuzz/CMakeLists.txt); needs clang.
if(KKT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(KKT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "KKT_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
