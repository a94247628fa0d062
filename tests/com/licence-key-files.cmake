# The licence key that the build takes from key files as editors save them, and the files it refuses:
# each row makes the key's generated source from one file of licence-key-files/ in a CMake of its own, as
# a configuration does, and compares the code units the program would hold, or the configuration's
# message. The key is "Qz7secret-ключ" in every file.
# Usage: cmake -DKKT_SOURCE_DIR=<checkout> -DKKT_WORK_DIR=<folder> -P licence-key-files.cmake

if(KKT_KEY_FILE)
    # One configuration's step, run by the rows below.
    include(${KKT_SOURCE_DIR}/cmake/KktLicenceKey.cmake)
    kkt_licence_key_source("${KKT_KEY_OUTPUT}" "${KKT_KEY_FILE}")
    return()
endif()

set(files ${CMAKE_CURRENT_LIST_DIR}/licence-key-files)
# "Qz7secret-ключ" as UTF-16 code units.
set(key 0x51 0x7a 0x37 0x73 0x65 0x63 0x72 0x65 0x74 0x2d 0x43a 0x43b 0x44e 0x447)

# The code units of the key in the generated source, in the list named by result.
function(generated_key source result)
    file(READ "${source}" text)
    if(NOT text MATCHES "kKey\\[\\] = {([^}]*)}")
        message(SEND_ERROR "${source}: no key array")
        return()
    endif()
    string(REGEX REPLACE "[ \n]" "" array "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" array "${array}")
    set(units)
    foreach(unit ${array})
        math(EXPR unit "${unit}" OUTPUT_FORMAT HEXADECIMAL)
        list(APPEND units ${unit})
    endforeach()
    # The array ends in a zero; the length given to the string leaves it out.
    list(POP_BACK units terminator)
    string(REGEX MATCH "std::u16string\\(kKey, ([0-9]+)\\)" length "${text}")
    list(LENGTH units count)
    if(NOT terminator STREQUAL "0x0" OR NOT CMAKE_MATCH_1 EQUAL count)
        message(SEND_ERROR "${source}: the key's length ${CMAKE_MATCH_1} is not that of its ${count} units")
    endif()
    set(${result} "${units}" PARENT_SCOPE)
endfunction()

function(run_configuration name file)
    set(output ${KKT_WORK_DIR}/${name}/BuiltLicenceKey.cpp)
    file(REMOVE "${output}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DKKT_SOURCE_DIR=${KKT_SOURCE_DIR} -DKKT_KEY_FILE=${files}/${file}
                            -DKKT_KEY_OUTPUT=${output} -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
    set(code ${code} PARENT_SCOPE)
    set(said "${said}" PARENT_SCOPE)
    set(output ${output} PARENT_SCOPE)
endfunction()

# name, file, the key's code units the build holds
function(key_is name file)
    run_configuration(${name} ${file})
    if(NOT code EQUAL 0)
        message(SEND_ERROR "${name}: the configuration stopped: ${said}")
        return()
    endif()
    generated_key("${output}" units)
    if(NOT units STREQUAL "${ARGN}")
        message(SEND_ERROR "${name}: the key is\n  ${units}\nnot\n  ${ARGN}")
    endif()
endfunction()

# name, file, why it is refused (the part of the message that names what is wrong)
function(refused name file why)
    run_configuration(${name} ${file})
    string(CONCAT expected "The licence key file ${files}/${file} ${why}. The build reads a key file in UTF-8, "
           "with or without a byte order mark, or in UTF-16 little-endian with a byte order mark (Notepad's "
           "\"Unicode\", \"Юникод\"); save the file again in one of them, UTF-8 for example.")
    string(FIND "${said}" "${expected}" at)
    if(code EQUAL 0)
        message(SEND_ERROR "${name}: taken, not refused")
    elseif(NOT said MATCHES "^CMake Error at " OR at EQUAL -1)
        message(SEND_ERROR "${name}: the message is\n  ${said}\nnot\n  ${expected}")
    endif()
    if(EXISTS "${output}")
        message(SEND_ERROR "${name}: a key source was made")
    endif()
    # Nothing of the key is shown, not even its letters.
    if(said MATCHES "Qz7secret|ключ")
        message(SEND_ERROR "${name}: the message shows the key")
    endif()
endfunction()

key_is("UTF-8, LF at the end" utf8-lf.txt ${key})
key_is("UTF-8, CR LF at the end, as Notepad ends a line" utf8-crlf.txt ${key})
key_is("UTF-8 with a byte order mark, as Notepad saves UTF-8" utf8-bom.txt ${key})
key_is("UTF-8 with a byte order mark and CR LF" utf8-bom-crlf.txt ${key})
key_is("UTF-16 little-endian with its mark and CR LF, Notepad's Unicode" utf16le-bom-crlf.txt ${key})
key_is("UTF-16 little-endian, a character outside the basic plane as a pair" utf16le-bom-pair.txt
       ${key} 0xd83d 0xde00)

refused("cp1251, Notepad's ANSI on a Russian Windows" cp1251-crlf.txt "is not UTF-8 text (byte 11)")
refused("UTF-16 big-endian" utf16be-bom.txt "is UTF-16 big-endian")
refused("UTF-16 little-endian without its mark" utf16le-no-bom.txt
        "holds a NUL character (byte 2), as UTF-16 without a byte order mark does")
refused("UTF-16 holding a NUL" utf16le-nul.txt "holds a NUL character (byte 7)")
refused("UTF-16 with half a pair in the middle" utf16le-broken-pair.txt
        "is not UTF-16 text (a surrogate without its pair at byte 7)")
refused("UTF-16 with the second half of a pair alone" utf16le-lone-low.txt
        "is not UTF-16 text (a surrogate without its pair at byte 5)")
refused("UTF-16 ending in half a pair" utf16le-lone-surrogate.txt
        "is not UTF-16 text (a surrogate without its pair at its end)")
refused("UTF-16 with an odd number of bytes" utf16le-odd.txt
        "is not UTF-16 text (an odd number of bytes after its byte order mark)")
