# kktcore: everything that needs no GUI toolkit. It also builds with mingw-w64 for the Windows adapter.
find_package(nlohmann_json 3 REQUIRED)

file(GLOB KKT_CORE_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/platform/runtime/*.cpp
    ${PROJECT_SOURCE_DIR}/driver/*.cpp
    ${PROJECT_SOURCE_DIR}/emulator/*.cpp)
if(KKT_DRIVER_BACKEND STREQUAL "COM")
    file(GLOB KKT_COM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/driver/com/*.cpp)
    if(NOT KKT_COM_SOURCES)
        message(FATAL_ERROR "The COM backend for the installed driver control is not part of this tree yet; "
                            "build with KKT_DRIVER_BACKEND=EMULATOR.")
    endif()
    list(APPEND KKT_CORE_SOURCES ${KKT_COM_SOURCES})
endif()

add_library(kktcore STATIC ${KKT_CORE_SOURCES})
target_include_directories(kktcore PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kktcore PUBLIC nlohmann_json::nlohmann_json)
target_compile_definitions(kktcore PUBLIC
    KKT_DRIVER_BACKEND_${KKT_DRIVER_BACKEND}=1
    KKT_COM_PROGID=u"${KKT_COM_PROGID}")
if(WIN32)
    target_link_libraries(kktcore PUBLIC ole32 oleaut32 uuid)
endif()
