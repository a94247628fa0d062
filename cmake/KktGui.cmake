# kktgui: the Qt widgets, the pages, the main window and the simulated register's settings dialog;
# kktreg: the thin executable.
# Qt 6 where the system has it (Linux), Qt 5.15 for Windows (cmake/KktWindowsQt.cmake): the code links
# the versionless Qt:: targets and keeps what differs between the two in platform/widgets/QtCompat.h.
find_package(QT NAMES Qt6 Qt5 REQUIRED COMPONENTS Widgets)
find_package(Qt${QT_VERSION_MAJOR} REQUIRED COMPONENTS Widgets)

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC ON)
set(CMAKE_AUTORCC ON)

file(GLOB KKT_GUI_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/platform/widgets/*.cpp
    ${PROJECT_SOURCE_DIR}/pages/*.cpp
    ${PROJECT_SOURCE_DIR}/pages/*.ui
    ${PROJECT_SOURCE_DIR}/pages/resources/*.qrc
    ${PROJECT_SOURCE_DIR}/emulator/dialog/*.cpp
    ${PROJECT_SOURCE_DIR}/emulator/dialog/*.ui
    ${PROJECT_SOURCE_DIR}/app/*.cpp
    ${PROJECT_SOURCE_DIR}/app/*.ui)
# main.cpp is the executable's own and the backend choice is kktbackend's; everything else in app/ is
# tested through the library.
list(REMOVE_ITEM KKT_GUI_SOURCES ${PROJECT_SOURCE_DIR}/app/main.cpp ${PROJECT_SOURCE_DIR}/app/DefaultBackend.cpp)
file(GLOB KKT_GUI_HEADERS CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/platform/widgets/*.h
    ${PROJECT_SOURCE_DIR}/pages/*.h
    ${PROJECT_SOURCE_DIR}/emulator/dialog/*.h
    ${PROJECT_SOURCE_DIR}/app/*.h)

include(${PROJECT_SOURCE_DIR}/cmake/KktIconTool.cmake)
add_library(kktgui STATIC ${KKT_GUI_SOURCES} ${KKT_GUI_HEADERS} ${KKT_ICON_PIXELS})
set_target_properties(kktgui PROPERTIES AUTOUIC_SEARCH_PATHS "${PROJECT_SOURCE_DIR}/app;${PROJECT_SOURCE_DIR}/pages;${PROJECT_SOURCE_DIR}/emulator/dialog")
target_link_libraries(kktgui PUBLIC kktcore Qt::Widgets)
# Under X11 the age of an input event is told by the X server's clock, read through a connection of
# the program's own (platform/widgets/XServerTime).
if(NOT WIN32 AND NOT APPLE)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(KKT_XCB REQUIRED IMPORTED_TARGET xcb)
    target_link_libraries(kktgui PRIVATE PkgConfig::KKT_XCB)
    target_compile_definitions(kktgui PRIVATE KKT_HAVE_XCB)
endif()

add_executable(kktreg WIN32 ${PROJECT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(kktreg PRIVATE kktgui kktbackend)

if(WIN32)
    include(${PROJECT_SOURCE_DIR}/cmake/KktWindowsResources.cmake)
endif()
