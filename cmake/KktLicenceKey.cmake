include_guard(GLOBAL)
# The run-time licence key a build passes to a licensed driver control. It belongs to whoever builds and
# may hold any character, so it is neither a cache string nor a compiler flag, both of which land in
# CMakeCache.txt, compile_commands.json, the build files and verbose logs (and a flag changes a key
# holding `"` or `\`): it is read at configure time from the file KKT_COM_LICENSE_KEY_FILE names and
# written into a generated source as UTF-16 code units, which no command line shows. Nothing here
# prints the key, not even in an error.

# The UTF-8 bytes (as hexadecimal text) decoded into UTF-16 code units, each "0x....", in the list named by
# result; a byte sequence that is no UTF-8 stops the configuration with the file's name and the offset.
function(kkt_utf8_to_utf16 hex key_file result)
    string(LENGTH "${hex}" digits)
    math(EXPR count "${digits} / 2")
    set(units)
    set(at 0)
    while(at LESS count)
        math(EXPR offset "${at} * 2")
        string(SUBSTRING "${hex}" ${offset} 2 byte)
        math(EXPR lead "0x${byte}")
        if(lead LESS 128)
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
            message(FATAL_ERROR "The licence key file ${key_file} is not UTF-8 text (byte ${at})")
        endif()
        math(EXPR last "${at} + ${following}")
        if(last GREATER_EQUAL count)
            message(FATAL_ERROR "The licence key file ${key_file} is not UTF-8 text (byte ${at})")
        endif()
        while(following GREATER 0)
            math(EXPR at "${at} + 1")
            math(EXPR offset "${at} * 2")
            string(SUBSTRING "${hex}" ${offset} 2 byte)
            math(EXPR next "0x${byte}")
            math(EXPR continuation "${next} & 192")
            if(NOT continuation EQUAL 128)
                message(FATAL_ERROR "The licence key file ${key_file} is not UTF-8 text (byte ${at})")
            endif()
            math(EXPR point "(${point} << 6) | (${next} & 63)")
            math(EXPR following "${following} - 1")
        endwhile()
        if(point LESS least OR point GREATER 1114111 OR (point GREATER_EQUAL 55296 AND point LESS 57344))
            message(FATAL_ERROR "The licence key file ${key_file} is not UTF-8 text (byte ${at})")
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

# Generates <output> (a .cpp) defining BuiltLicenceKey() (app/BuiltLicenceKey.h) from the key file, the
# whole of it but a byte order mark at its start and one line break at its end, which editors add; an
# empty key where no file is named. The configuration runs again when the file changes.
function(kkt_licence_key_source output key_file)
    set(units)
    if(NOT key_file STREQUAL "")
        if(NOT EXISTS "${key_file}" OR IS_DIRECTORY "${key_file}")
            message(FATAL_ERROR "The licence key file ${key_file} (KKT_COM_LICENSE_KEY_FILE) is not there")
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${key_file}")
        file(READ "${key_file}" hex HEX)
        string(TOLOWER "${hex}" hex)
        string(REGEX REPLACE "^efbbbf" "" hex "${hex}")
        string(REGEX REPLACE "0d0a$|0a$" "" hex "${hex}")
        kkt_utf8_to_utf16("${hex}" "${key_file}" units)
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
