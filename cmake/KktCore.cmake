# kktcore: everything that needs no GUI toolkit, the adapter for the installed control on Windows
# included. It also cross-builds with mingw-w64, so the Windows pieces are compiled and tested here.
if(CMAKE_CROSSCOMPILING)
    # The header-only JSON library of the build machine serves the cross-build too; only its own folder
    # is put on the include path, never the build machine's whole /usr/include.
    find_path(KKT_HOST_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-include)
    file(CREATE_LINK ${KKT_HOST_JSON_INCLUDE}/nlohmann ${CMAKE_BINARY_DIR}/host-include/nlohmann SYMBOLIC)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${CMAKE_BINARY_DIR}/host-include)
else()
    find_package(nlohmann_json 3 REQUIRED)
endif()

file(GLOB KKT_CORE_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/platform/runtime/*.cpp
    ${PROJECT_SOURCE_DIR}/driver/*.cpp
    ${PROJECT_SOURCE_DIR}/emulator/*.cpp)
if(WIN32)
    file(GLOB KKT_COM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/driver/com/*.cpp)
    list(APPEND KKT_CORE_SOURCES ${KKT_COM_SOURCES})
endif()

add_library(kktcore STATIC ${KKT_CORE_SOURCES})
target_include_directories(kktcore PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kktcore PUBLIC nlohmann_json::nlohmann_json)
if(WIN32)
    # Unicode Win32 calls, and no min/max macros from windows.h in our code.
    target_compile_definitions(kktcore PUBLIC UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
    target_link_libraries(kktcore PUBLIC ole32 oleaut32 uuid)
endif()

# kktbackend: the program's choice of the control behind CreateDriver, kept out of the driver layer so
# that the driver knows only the contract. The executable installs it at start; tests that want the
# program's own control link it too.
if(KKT_DRIVER_BACKEND STREQUAL "COM" AND NOT WIN32)
    message(FATAL_ERROR "KKT_DRIVER_BACKEND=COM needs a Windows build: the installed control is a COM object.")
endif()
include(${PROJECT_SOURCE_DIR}/cmake/KktLicenceKey.cmake)
# kkt_backend_library(<name> <licence key file or empty>): the backend library with the licence key of the
# given file (see KktLicenceKey.cmake); the tests make one with a key of their own.
function(kkt_backend_library name key_file)
    set(key_source ${CMAKE_CURRENT_BINARY_DIR}/${name}-key/BuiltLicenceKey.cpp)
    kkt_licence_key_source(${key_source} "${key_file}")
    add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/app/DefaultBackend.cpp ${key_source})
    target_link_libraries(${name} PUBLIC kktcore)
    target_compile_definitions(${name}
        PUBLIC KKT_DRIVER_BACKEND_${KKT_DRIVER_BACKEND}=1
        PRIVATE KKT_COM_PROGID=u"${KKT_COM_PROGID}")
endfunction()
kkt_backend_library(kktbackend "${KKT_COM_LICENSE_KEY_FILE}")
