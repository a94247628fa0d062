# Strips every .exe and .dll of a laid-out Windows folder and keeps what was stripped beside it, so that a
# crash report from a user's machine can still be read: for each module, <SYMBOLS>/<same path>.debug
# holds its symbols and debug information, and the module names that file in its .gnu_debuglink (with
# its checksum). Unpacked over the folder, the symbols lie beside the modules, where gdb looks for them.
# Stripped, libstdc++ alone goes from 21 MB to under 2 MB.
# cmake -DFOLDER=<folder> -DSYMBOLS=<folder for the .debug files> -DOBJCOPY=<objcopy> -DSTRIP=<strip>
#       -P KktWindowsStrip.cmake
foreach(variable FOLDER SYMBOLS OBJCOPY STRIP)
    if(NOT ${variable})
        message(FATAL_ERROR "KktWindowsStrip.cmake: ${variable} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE ${SYMBOLS})
file(GLOB_RECURSE modules RELATIVE ${FOLDER} ${FOLDER}/*.exe ${FOLDER}/*.dll)
if(NOT modules)
    message(FATAL_ERROR "KktWindowsStrip.cmake: ${FOLDER} holds no .exe or .dll")
endif()
foreach(module ${modules})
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
