include_guard(GLOBAL)
# The run-time licence key a build passes to a licensed driver control. It belongs to whoever builds and
# may hold any character, so it is neither a cache string nor a compiler flag, both of which land in
# CMakeCache.txt, compile_commands.json, the build files and verbose logs (and a flag changes a key
# holding `"` or `\`): it is read at configure time from the file KKT_COM_LICENSE_KEY_FILE names and
# written into a generated source as UTF-16 code units, which no command line shows. Nothing here
# prints the key, not even in an error.

# Stops the configuration: the key file is not one the build reads. Says why, and what it reads, since the
# editor at hand may save something else by default: Notepad on Windows 7 saves ANSI, cp1251 on a Russian
# system. Such a file is refused rather than guessed at: bytes that are not UTF-8 may be cp1251 or any
# other code page, and a wrong guess would build a key that the driver refuses without saying why.
function(kkt_key_file_refused key_file reason)
    message(FATAL_ERROR "The licence key file ${key_file} ${reason}. The build reads a key file in UTF-8, "
        "with or without a byte order mark, or in UTF-16 little-endian with a byte order mark (Notepad's "
        "\"Unicode\", \"Юникод\"); save the file again in one of them, UTF-8 for example.")
endfunction()

# The UTF-8 bytes (as hexadecimal text) decoded into UTF-16 code units, each "0x....", in the list named by
# result; a byte sequence that is no UTF-8 stops the configuration with the file's name and the place of
# the sequence in the file, counted from 1 (first is the place of the first byte in hex).
function(kkt_utf8_to_utf16 hex key_file first result)
    string(LENGTH "${hex}" digits)
    math(EXPR count "${digits} / 2")
    set(units)
    set(at 0)
    while(at LESS count)
        math(EXPR offset "${at} * 2")
        string(SUBSTRING "${hex}" ${offset} 2 byte)
        math(EXPR lead "0x${byte}")
        math(EXPR place "${first} + ${at}")
        if(lead EQUAL 0)
            # A key holds no NUL; a file full of them is UTF-16 saved without its byte order mark.
            kkt_key_file_refused("${key_file}"
                "holds a NUL character (byte ${place}), as UTF-16 without a byte order mark does")
        elseif(lead LESS 128)
            set(point ${lead})
            set(following 0)
            set(least 0)
        elseif(lead GREATER_EQUAL 194 AND lead LESS 224)
            math(EXPR point "${lead} & 31")
            set(following 1)
            set(least 128)
        elseif(lead GREATER_EQUAL 224 AND lead LESS 240)
            math(EXPR point "${lead} & 15")
            set(following 2)
            set(least 2048)
        elseif(lead GREATER_EQUAL 240 AND lead LESS 245)
            math(EXPR point "${lead} & 7")
            set(following 3)
            set(least 65536)
        else()
            kkt_key_file_refused("${key_file}" "is not UTF-8 text (byte ${place})")
        endif()
        math(EXPR last "${at} + ${following}")
        if(last GREATER_EQUAL count)
            kkt_key_file_refused("${key_file}" "is not UTF-8 text (byte ${place})")
        endif()
        while(following GREATER 0)
            math(EXPR at "${at} + 1")
            math(EXPR offset "${at} * 2")
            string(SUBSTRING "${hex}" ${offset} 2 byte)
            math(EXPR next "0x${byte}")
            math(EXPR continuation "${next} & 192")
            if(NOT continuation EQUAL 128)
                kkt_key_file_refused("${key_file}" "is not UTF-8 text (byte ${place})")
            endif()
            math(EXPR point "(${point} << 6) | (${next} & 63)")
            math(EXPR following "${following} - 1")
        endwhile()
        if(point LESS least OR point GREATER 1114111 OR (point GREATER_EQUAL 55296 AND point LESS 57344))
            kkt_key_file_refused("${key_file}" "is not UTF-8 text (byte ${place})")
        endif()
        if(point GREATER_EQUAL 65536)
            math(EXPR high "0xD800 + ((${point} - 0x10000) >> 10)" OUTPUT_FORMAT HEXADECIMAL)
            math(EXPR low "0xDC00 + ((${point} - 0x10000) & 0x3FF)" OUTPUT_FORMAT HEXADECIMAL)
            list(APPEND units ${high} ${low})
        else()
            math(EXPR unit "${point}" OUTPUT_FORMAT HEXADECIMAL)
            list(APPEND units ${unit})
        endif()
        math(EXPR at "${at} + 1")
    endwhile()
    set(${result} "${units}" PARENT_SCOPE)
endfunction()

# The UTF-16 little-endian bytes after the byte order mark (as hexadecimal text) as code units, each
# "0x....", in the list named by result; a lone surrogate or a NUL stops the configuration, naming the
# place of its unit in the file, counted from 1 with the mark.
function(kkt_utf16le_units hex key_file result)
    string(LENGTH "${hex}" digits)
    math(EXPR count "${digits} / 4")
    set(units)
    set(expect_low FALSE)
    set(at 0)
    while(at LESS count)
        math(EXPR offset "${at} * 4")
        string(SUBSTRING "${hex}" ${offset} 2 low_byte)
        math(EXPR offset "${offset} + 2")
        string(SUBSTRING "${hex}" ${offset} 2 high_byte)
        math(EXPR unit "0x${high_byte}${low_byte}")
        math(EXPR byte "3 + ${at} * 2")
        if(unit EQUAL 0)
            kkt_key_file_refused("${key_file}" "holds a NUL character (byte ${byte})")
        endif()
        set(is_low FALSE)
        if(unit GREATER_EQUAL 56320 AND unit LESS 57344)
            set(is_low TRUE)
        endif()
        if(NOT expect_low STREQUAL is_low)
            if(expect_low) # the unit before began a pair that this one does not end
                math(EXPR byte "${byte} - 2")
            endif()
            kkt_key_file_refused("${key_file}"
                "is not UTF-16 text (a surrogate without its pair at byte ${byte})")
        endif()
        set(expect_low FALSE)
        if(unit GREATER_EQUAL 55296 AND unit LESS 56320)
            set(expect_low TRUE)
        endif()
        math(EXPR unit "${unit}" OUTPUT_FORMAT HEXADECIMAL)
        list(APPEND units ${unit})
        math(EXPR at "${at} + 1")
    endwhile()
    if(expect_low)
        kkt_key_file_refused("${key_file}" "is not UTF-16 text (a surrogate without its pair at its end)")
    endif()
    set(${result} "${units}" PARENT_SCOPE)
endfunction()

# Generates <output> (a .cpp) defining BuiltLicenceKey() (app/BuiltLicenceKey.h) from the key file, the
# whole of it but a byte order mark at its start and one line break at its end (LF, or CR LF as Notepad
# writes it), which editors add; an empty key where no file is named. A mark FF FE makes it UTF-16
# little-endian, anything else is read as UTF-8. The configuration runs again when the file changes.
function(kkt_licence_key_source output key_file)
    set(units)
    if(NOT key_file STREQUAL "")
        if(NOT EXISTS "${key_file}" OR IS_DIRECTORY "${key_file}")
            message(FATAL_ERROR "The licence key file ${key_file} (KKT_COM_LICENSE_KEY_FILE) is not there")
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${key_file}")
        file(READ "${key_file}" hex HEX)
        string(TOLOWER "${hex}" hex)
        if(hex MATCHES "^fffe")
            string(SUBSTRING "${hex}" 4 -1 hex)
            string(LENGTH "${hex}" digits)
            math(EXPR odd "${digits} % 4")
            if(NOT odd EQUAL 0)
                kkt_key_file_refused("${key_file}"
                    "is not UTF-16 text (an odd number of bytes after its byte order mark)")
            endif()
            string(REGEX REPLACE "0d000a00$|0a00$" "" hex "${hex}")
            kkt_utf16le_units("${hex}" "${key_file}" units)
        elseif(hex MATCHES "^feff")
            kkt_key_file_refused("${key_file}" "is UTF-16 big-endian")
        else()
            set(first 1)
            if(hex MATCHES "^efbbbf")
                string(SUBSTRING "${hex}" 6 -1 hex)
                set(first 4)
            endif()
            string(REGEX REPLACE "0d0a$|0a$" "" hex "${hex}")
            kkt_utf8_to_utf16("${hex}" "${key_file}" ${first} units)
        endif()
    endif()
    list(LENGTH units KKT_KEY_LENGTH)
    # Eight code units a line; the array ends in a zero so that an empty key is an array too.
    set(KKT_KEY_UNITS "")
    set(column 0)
    foreach(unit ${units} 0)
        if(column EQUAL 0)
            string(APPEND KKT_KEY_UNITS "\n    ")
        else()
            string(APPEND KKT_KEY_UNITS " ")
        endif()
        string(APPEND KKT_KEY_UNITS "${unit},")
        math(EXPR column "(${column} + 1) % 8")
    endforeach()
    file(CONFIGURE OUTPUT "${output}" @ONLY CONTENT [=[
// Generated at configure time from the licence key file (KKT_COM_LICENSE_KEY_FILE): the run-time
// licence key as UTF-16 code units, so that it is in no source, command line or log of the build.
#include "app/BuiltLicenceKey.h"

namespace {

const char16_t kKey[] = {@KKT_KEY_UNITS@
};

} // namespace

std::u16string BuiltLicenceKey() {
    return std::u16string(kKey, @KKT_KEY_LENGTH@);
}
]=])
endfunction()
