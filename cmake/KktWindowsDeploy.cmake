# The Windows program as a folder that runs on a machine with nothing installed, and its zip:
# kktreg-<version>-win64/ (or -win32/) with kktreg.exe, the Qt DLLs it loads and no others, the windows
# platform and style plugins, Qt's Russian translation, the compiler's runtime DLLs, qt.conf and a
# README. `cmake --install` lays the folder out under any prefix; the target kkt_zip (built with the
# program) lays it out in <build>/deploy and zips it.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KKT_WINDOWS_BITNESS win64)
else()
    set(KKT_WINDOWS_BITNESS win32)
endif()
set(KKT_DEPLOY_NAME kktreg-${PROJECT_VERSION}-${KKT_WINDOWS_BITNESS})

set(qt ${KKT_WINDOWS_QT_DIR})
# Qt's translations are the same files on every system: the build machine's serve.
find_file(KKT_QTBASE_RU qtbase_ru.qm PATHS /usr/share/qt5/translations NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT KKT_QTBASE_RU)
    message(FATAL_ERROR "Qt 5's qtbase_ru.qm not found: install qttranslations5-l10n")
endif()
# The compiler's runtime as Qt's DLLs were linked against it (libgcc_s_seh-1 on 64-bit, _dw2-1 on 32-bit).
file(GLOB KKT_RUNTIME_DLLS ${qt}/bin/libstdc++-6.dll ${qt}/bin/libgcc_s_*.dll ${qt}/bin/libwinpthread-1.dll)

install(TARGETS kktreg RUNTIME DESTINATION .)
install(FILES ${qt}/bin/Qt5Core.dll ${qt}/bin/Qt5Gui.dll ${qt}/bin/Qt5Widgets.dll
              ${KKT_RUNTIME_DLLS}
        DESTINATION .)
install(FILES ${qt}/plugins/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${qt}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)
install(FILES ${KKT_QTBASE_RU} DESTINATION translations)
# Without qt.conf Qt would look for its plugins and translations beside a Qt installation; with it,
# in the program's folder.
install(FILES ${PROJECT_SOURCE_DIR}/app/windows/qt.conf ${PROJECT_SOURCE_DIR}/app/windows/README.txt DESTINATION .)

set(KKT_DEPLOY_DIR ${CMAKE_BINARY_DIR}/deploy/${KKT_DEPLOY_NAME})
set(KKT_DEPLOY_ZIP ${CMAKE_BINARY_DIR}/deploy/${KKT_DEPLOY_NAME}.zip)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/deploy)
add_custom_command(OUTPUT ${KKT_DEPLOY_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KKT_DEPLOY_DIR} ${KKT_DEPLOY_ZIP}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${KKT_DEPLOY_DIR}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${KKT_DEPLOY_ZIP} --format=zip ${KKT_DEPLOY_NAME}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/deploy
    DEPENDS kktreg ${PROJECT_SOURCE_DIR}/app/windows/qt.conf ${PROJECT_SOURCE_DIR}/app/windows/README.txt
    COMMENT "Laying out ${KKT_DEPLOY_NAME}/ and zipping it"
    VERBATIM)
add_custom_target(kkt_zip ALL DEPENDS ${KKT_DEPLOY_ZIP})
