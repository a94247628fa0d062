# kkticon: draws the program's icon (app/AppIconDrawing.cpp) at build time, into the pixels the program
# shows (AppIconPixels.cpp, part of kktgui) and, for Windows, into the executable's .ico. Sets ${kkticon}
# to the command that runs it.
set(kkticon_sources ${PROJECT_SOURCE_DIR}/app/icon/MakeIcon.cpp ${PROJECT_SOURCE_DIR}/app/AppIconDrawing.cpp)
if(CMAKE_CROSSCOMPILING)
    # In a cross-build the tool is built for the build machine against its own Qt, since a Windows
    # build of it could not run here before its DLLs are laid out (nor at all where Wine runs no
    # programs of the target's bitness). The drawing is the same code either way.
    find_program(KKT_HOST_CXX NAMES c++ g++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    find_program(KKT_HOST_PKG_CONFIG pkg-config NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    execute_process(COMMAND ${KKT_HOST_PKG_CONFIG} --cflags --libs Qt6Gui
        OUTPUT_VARIABLE host_qt_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(host_qt_flags UNIX_COMMAND "${host_qt_flags}")
    set(kkticon ${CMAKE_CURRENT_BINARY_DIR}/kkticon-host)
    add_custom_command(OUTPUT ${kkticon}
        COMMAND ${KKT_HOST_CXX} -std=c++17 -O1 -fPIC -I${PROJECT_SOURCE_DIR} ${kkticon_sources}
                ${host_qt_flags} -o ${kkticon}
        DEPENDS ${kkticon_sources} ${PROJECT_SOURCE_DIR}/app/AppIconDrawing.h
        COMMENT "Building the icon tool for the build machine"
        VERBATIM)
else()
    add_executable(kkticon ${kkticon_sources})
    target_include_directories(kkticon PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(kkticon PRIVATE Qt::Gui)
    if(WIN32)
        # On Windows itself the tool runs during the build, before anything is deployed: it gets the
        # Qt DLLs next to it.
        add_custom_command(TARGET kkticon POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:kkticon> $<TARGET_FILE_DIR:kkticon>
            COMMAND_EXPAND_LISTS)
    endif()
    set(kkticon kkticon)
endif()

set(KKT_ICON_PIXELS ${CMAKE_CURRENT_BINARY_DIR}/AppIconPixels.cpp)
add_custom_command(OUTPUT ${KKT_ICON_PIXELS}
    COMMAND ${kkticon} --pixels ${KKT_ICON_PIXELS}
    DEPENDS ${kkticon}
    COMMENT "Drawing the program's icon into AppIconPixels.cpp"
    VERBATIM)
