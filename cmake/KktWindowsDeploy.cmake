# The Windows program as a folder that runs on a machine with nothing installed, and its zip:
# kktreg-<version>-win64/ (or -win32/) with kktreg.exe, the Qt DLLs it loads and no others, the windows
# platform and style plugins, Qt's Russian translation, the compiler's runtime DLLs, qt.conf and a
# README. `cmake --install` lays the folder out under any prefix; the target kkt_zip (built with the
# program) lays it out in <build>/deploy, strips it and zips it, and zips the symbols beside it.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KKT_WINDOWS_BITNESS win64)
else()
    set(KKT_WINDOWS_BITNESS win32)
endif()
set(KKT_DEPLOY_NAME kktreg-${PROJECT_VERSION}-${KKT_WINDOWS_BITNESS})

set(qt ${KKT_WINDOWS_QT_DIR})
# Qt's translations are the same files on every system: the build machine's serve (KKT_QTBASE_RU, named
# in cmake/KktWindowsQt.cmake).
if(NOT EXISTS "${KKT_QTBASE_RU}")
    message(FATAL_ERROR "Qt 5's qtbase_ru.qm not found (${KKT_QTBASE_RU}): install qttranslations5-l10n")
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
# The README as Notepad reads it on every Windows the folder runs on: before Windows 10 1809 it shows a
# file of bare LF as one line, and before 1903 it reads UTF-8 without a byte order mark as cp1251. The
# source stays an ordinary text file; the folder's copy gets CRLF and the mark here.
set(KKT_README_SOURCE ${PROJECT_SOURCE_DIR}/app/windows/README.txt)
set(KKT_README ${CMAKE_BINARY_DIR}/windows/README.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KKT_README_SOURCE})
string(ASCII 239 187 191 kkt_utf8_bom)
file(READ ${KKT_README_SOURCE} kkt_readme)
string(REGEX REPLACE "^${kkt_utf8_bom}" "" kkt_readme "${kkt_readme}")
string(REPLACE "\r\n" "\n" kkt_readme "${kkt_readme}")
file(CONFIGURE OUTPUT ${KKT_README} CONTENT "${kkt_utf8_bom}${kkt_readme}" @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_SOURCE_DIR}/app/windows/qt.conf ${KKT_README} DESTINATION .)

set(KKT_DEPLOY_DIR ${CMAKE_BINARY_DIR}/deploy/${KKT_DEPLOY_NAME})
set(KKT_DEPLOY_ZIP ${CMAKE_BINARY_DIR}/deploy/${KKT_DEPLOY_NAME}.zip)
# What stripping takes out of the zip's modules, as the same folder of .debug files in a zip of its own:
# unpacked over the program's folder, each lies beside its module.
set(KKT_SYMBOLS_DIR ${CMAKE_BINARY_DIR}/deploy/symbols/${KKT_DEPLOY_NAME})
set(KKT_SYMBOLS_ZIP ${CMAKE_BINARY_DIR}/deploy/${KKT_DEPLOY_NAME}-symbols.zip)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/deploy/symbols)
add_custom_command(OUTPUT ${KKT_DEPLOY_ZIP} ${KKT_SYMBOLS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KKT_DEPLOY_DIR} ${KKT_DEPLOY_ZIP} ${KKT_SYMBOLS_ZIP}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${KKT_DEPLOY_DIR}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${KKT_DEPLOY_DIR} -DSYMBOLS=${KKT_SYMBOLS_DIR}
            -DOBJCOPY=${CMAKE_OBJCOPY} -DSTRIP=${CMAKE_STRIP} -DOBJDUMP=${CMAKE_OBJDUMP}
            -P ${PROJECT_SOURCE_DIR}/cmake/KktWindowsStrip.cmake
    COMMAND ${CMAKE_COMMAND} -E tar cf ${KKT_DEPLOY_ZIP} --format=zip ${KKT_DEPLOY_NAME}
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/deploy/symbols
            ${CMAKE_COMMAND} -E tar cf ${KKT_SYMBOLS_ZIP} --format=zip ${KKT_DEPLOY_NAME}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/deploy
    DEPENDS kktreg ${PROJECT_SOURCE_DIR}/app/windows/qt.conf ${KKT_README}
            ${PROJECT_SOURCE_DIR}/cmake/KktWindowsStrip.cmake
    COMMENT "Laying out ${KKT_DEPLOY_NAME}/, stripping it and zipping it and its symbols"
    VERBATIM)
add_custom_target(kkt_zip ALL DEPENDS ${KKT_DEPLOY_ZIP} ${KKT_SYMBOLS_ZIP})
