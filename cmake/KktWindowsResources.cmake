# Resources of the Windows executable: the program's icon as an .ico, made at build time from the
# drawing in app/AppIconDrawing.cpp by the small tool kkticon (cmake/KktIconTool.cmake), and the
# manifest that asks for the themed common controls and the invoking user's rights.
enable_language(RC)
set(KKT_ICON_FILE ${CMAKE_CURRENT_BINARY_DIR}/kktreg.ico)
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
