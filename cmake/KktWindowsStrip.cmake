# Strips every .exe and .dll of a laid-out Windows folder and keeps what was stripped beside it, so that a
# crash report from a user's machine can still be read: for each module, <SYMBOLS>/<same path>.debug
# holds its symbols and debug information, and the module names that file in its .gnu_debuglink (with
# its checksum). Unpacked over the folder, the symbols lie beside the modules, where gdb looks for them.
# Stripped, libstdc++ alone goes from 23 MB to under 2 MB. A module that carries neither symbols nor debug
# information (Qt's DLLs come so) is left as it is, with no file of symbols.
# cmake -DFOLDER=<folder> -DSYMBOLS=<folder for the .debug files> -DOBJCOPY=<objcopy> -DSTRIP=<strip>
#       -DOBJDUMP=<objdump> -P KktWindowsStrip.cmake
foreach(variable FOLDER SYMBOLS OBJCOPY STRIP OBJDUMP)
    if(NOT ${variable})
        message(FATAL_ERROR "KktWindowsStrip.cmake: ${variable} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE ${SYMBOLS})
file(MAKE_DIRECTORY ${SYMBOLS})
file(GLOB_RECURSE modules RELATIVE ${FOLDER} ${FOLDER}/*.exe ${FOLDER}/*.dll)
if(NOT modules)
    message(FATAL_ERROR "KktWindowsStrip.cmake: ${FOLDER} holds no .exe or .dll")
endif()
# Whether a module carries anything to keep: a COFF symbol table or a debug section.
function(kkt_has_symbols module result)
    file(READ ${module} header OFFSET 60 LIMIT 4 HEX)
    string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" header ${header})
    math(EXPR symbols_at "0x${header} + 4 + 12")
    # NumberOfSymbols of the COFF header, little-endian.
    file(READ ${module} count OFFSET ${symbols_at} LIMIT 4 HEX)
    execute_process(COMMAND ${OBJDUMP} -h ${module} OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "KktWindowsStrip.cmake: ${OBJDUMP} -h ${module} failed")
    endif()
    if(NOT count STREQUAL "00000000" OR sections MATCHES "[ \t]\\.debug")
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

foreach(module ${modules})
    kkt_has_symbols(${FOLDER}/${module} has_symbols)
    if(NOT has_symbols)
        continue()
    endif()
    set(debug ${SYMBOLS}/${module}.debug)
    get_filename_component(debug_folder ${debug} DIRECTORY)
    file(MAKE_DIRECTORY ${debug_folder})
    # The debug link names the file without its folder; objcopy takes it from where it lies now.
    foreach(step "${OBJCOPY};--only-keep-debug;${FOLDER}/${module};${debug}"
                 "${STRIP};--strip-all;${FOLDER}/${module}"
                 "${OBJCOPY};--add-gnu-debuglink=${debug};${FOLDER}/${module}")
        execute_process(COMMAND ${step} RESULT_VARIABLE failed ERROR_VARIABLE error)
        if(failed)
            list(JOIN step " " command)
            message(FATAL_ERROR "KktWindowsStrip.cmake: ${command} failed: ${error}")
        endif()
    endforeach()
endforeach()
