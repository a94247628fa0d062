# Debug information that holds no folder of this checkout. With -g, ccache hashes the folder a compile
# runs in, since the compiler writes it into the object; mapped to a path relative to the checkout, it
# is the same in every clone, so a fresh clone in another folder gets the objects another clone compiled
# (the sources themselves reach the compiler relative to that folder when CCACHE_BASEDIR is the
# checkout, as test.sh sets it). Only debug information changes: __FILE__ and what the sanitizers
# report keep the names the compiler was given.
#
# gdb started in the checkout finds the sources as they are. A build folder gets a .gdbinit that adds
# the checkout to gdb's source path, for gdb started there; gdb reads it once it is allowed to (see
# "Debugging" in README.md).
if(NOT MSVC)
    add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/.gdbinit
        CONTENT "# Written by CMake: the checkout whose folders this build's debug information names relative to it.\ndirectory ${CMAKE_SOURCE_DIR}\n")
endif()
