# Resources of the Windows executable: the program's icon as an .ico, made at build time from the
# drawing in app/AppIcon.cpp by the small tool kkticon, and the manifest that asks for the themed common
# controls and the invoking user's rights.
enable_language(RC)
set(KKT_ICON_FILE ${CMAKE_CURRENT_BINARY_DIR}/kktreg.ico)
set(kkticon_sources ${PROJECT_SOURCE_DIR}/app/windows/MakeIcon.cpp ${PROJECT_SOURCE_DIR}/app/AppIcon.cpp)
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
        DEPENDS ${kkticon_sources} ${PROJECT_SOURCE_DIR}/app/AppIcon.h
        COMMENT "Building the icon tool for the build machine"
        VERBATIM)
else()
    add_executable(kkticon ${kkticon_sources})
    target_include_directories(kkticon PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(kkticon PRIVATE Qt6::Gui)
    # On Windows itself the tool runs during the build, before anything is deployed: it gets the Qt
    # DLLs next to it.
    add_custom_command(TARGET kkticon POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:kkticon> $<TARGET_FILE_DIR:kkticon>
        COMMAND_EXPAND_LISTS)
    set(kkticon kkticon)
endif()
add_custom_command(OUTPUT ${KKT_ICON_FILE}
    COMMAND ${kkticon} ${KKT_ICON_FILE}
    DEPENDS ${kkticon}
    COMMENT "Drawing the program's icon into kktreg.ico"
    VERBATIM)

set(KKT_MANIFEST ${PROJECT_SOURCE_DIR}/app/windows/kktreg.manifest)
if(MSVC)
    # The MSVC linker writes a manifest of its own and merges the ones it is given as sources.
    set(KKT_RC_MANIFEST "")
    target_sources(kktreg PRIVATE ${KKT_MANIFEST})
else()
    # 1 24: the process's manifest (CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST).
    set(KKT_RC_MANIFEST "1 24 \"${KKT_MANIFEST}\"")
endif()
# The minor version as the resource compiler reads a number: "0" where the project has none.
set(KKT_VERSION_MINOR ${PROJECT_VERSION_MINOR})
if(NOT KKT_VERSION_MINOR)
    set(KKT_VERSION_MINOR 0)
endif()
configure_file(${PROJECT_SOURCE_DIR}/app/windows/kktreg.rc.in ${CMAKE_CURRENT_BINARY_DIR}/kktreg.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/kktreg.rc PROPERTIES OBJECT_DEPENDS "${KKT_ICON_FILE};${KKT_MANIFEST}")
target_sources(kktreg PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/kktreg.rc ${KKT_ICON_FILE})
