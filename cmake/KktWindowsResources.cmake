# Resources of the Windows executable: the program's icon as an .ico, made at build time from the
# drawing in app/AppIcon.cpp by the small tool kkticon, and the manifest that asks for the themed common
# controls and the invoking user's rights.
enable_language(RC)
add_executable(kkticon ${PROJECT_SOURCE_DIR}/app/windows/MakeIcon.cpp ${PROJECT_SOURCE_DIR}/app/AppIcon.cpp)
target_include_directories(kkticon PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(kkticon PRIVATE Qt6::Gui)
# The tool runs during the build, before anything is deployed: it gets the Qt DLLs next to it.
add_custom_command(TARGET kkticon POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:kkticon> $<TARGET_FILE_DIR:kkticon>
    COMMAND_EXPAND_LISTS)

set(KKT_ICON_FILE ${CMAKE_CURRENT_BINARY_DIR}/kktreg.ico)
add_custom_command(OUTPUT ${KKT_ICON_FILE}
    COMMAND kkticon ${KKT_ICON_FILE}
    DEPENDS kkticon
    COMMENT "Drawing the program's icon into kktreg.ico")

set(KKT_MANIFEST ${PROJECT_SOURCE_DIR}/app/windows/kktreg.manifest)
if(MSVC)
    # The MSVC linker writes a manifest of its own and merges the ones it is given as sources.
    set(KKT_RC_MANIFEST "")
    target_sources(kktreg PRIVATE ${KKT_MANIFEST})
else()
    # 1 24: the process's manifest (CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST).
    set(KKT_RC_MANIFEST "1 24 \"${KKT_MANIFEST}\"")
endif()
configure_file(${PROJECT_SOURCE_DIR}/app/windows/kktreg.rc.in ${CMAKE_CURRENT_BINARY_DIR}/kktreg.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/kktreg.rc PROPERTIES OBJECT_DEPENDS "${KKT_ICON_FILE};${KKT_MANIFEST}")
target_sources(kktreg PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/kktreg.rc ${KKT_ICON_FILE})
