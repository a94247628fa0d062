# Qt for Windows in a mingw-w64 cross-build: Qt 5.15, the last Qt whose DLLs load on Windows 7 SP1 and
# 8.1 (Qt 6's import functions those systems lack). Debian has none, so it comes from outside through one
# setting: KKT_WINDOWS_QT_DIR, an unpacked Qt for Windows of the build's architecture, or
# KKT_WINDOWS_QT_ARCHIVE, a tarball of one, unpacked into the build folder on the first configure
# (scripts/build-qt-windows.sh makes both from Debian's own Qt source). Qt 5's cross build carries its
# own moc, rcc and uic, built for the build machine, in its bin/: no host Qt is needed for them.
set(KKT_WINDOWS_QT_DIR "" CACHE PATH "Qt for Windows of this architecture (its prefix: bin/, lib/, plugins/)")
set(KKT_WINDOWS_QT_ARCHIVE "" CACHE FILEPATH "Tarball of Qt for Windows, unpacked into the build folder")

if(NOT KKT_WINDOWS_QT_DIR AND KKT_WINDOWS_QT_ARCHIVE)
    get_filename_component(archive_name ${KKT_WINDOWS_QT_ARCHIVE} NAME)
    string(REGEX REPLACE "\\.tar(\\.[a-z0-9]+)?$" "" unpacked_name ${archive_name})
    set(unpacked ${CMAKE_BINARY_DIR}/${unpacked_name})
    if(NOT EXISTS ${unpacked}/lib/cmake/Qt5/Qt5Config.cmake)
        message(STATUS "Unpacking ${KKT_WINDOWS_QT_ARCHIVE}")
        file(ARCHIVE_EXTRACT INPUT ${KKT_WINDOWS_QT_ARCHIVE} DESTINATION ${CMAKE_BINARY_DIR})
    endif()
    if(NOT EXISTS ${unpacked}/lib/cmake/Qt5/Qt5Config.cmake)
        message(FATAL_ERROR "${KKT_WINDOWS_QT_ARCHIVE} holds no ${unpacked_name}/lib/cmake/Qt5")
    endif()
    # Qt's Russian translation is not part of it (Debian ships Qt 5's apart, the same file on every
    # system): the tests run against this Qt where the program looks for its Russian texts.
    find_file(KKT_QTBASE_RU qtbase_ru.qm PATHS /usr/share/qt5/translations NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
    if(KKT_QTBASE_RU)
        file(COPY ${KKT_QTBASE_RU} DESTINATION ${unpacked}/translations)
    endif()
    set(KKT_WINDOWS_QT_DIR ${unpacked} CACHE PATH "" FORCE)
endif()
if(NOT KKT_WINDOWS_QT_DIR)
    message(FATAL_ERROR "The Windows program needs Qt for Windows: set KKT_WINDOWS_QT_DIR or "
                        "KKT_WINDOWS_QT_ARCHIVE (scripts/build-qt-windows.sh makes one), "
                        "or build the Qt-free part alone with -DKKT_BUILD_GUI=OFF")
endif()
if(NOT EXISTS ${KKT_WINDOWS_QT_DIR}/lib/cmake/Qt5/Qt5Config.cmake)
    message(FATAL_ERROR "${KKT_WINDOWS_QT_DIR} is no Qt 5 for Windows (no lib/cmake/Qt5/Qt5Config.cmake)")
endif()

# The cross toolchain re-roots every package search, so the Qt prefix becomes a search root.
list(PREPEND CMAKE_FIND_ROOT_PATH ${KKT_WINDOWS_QT_DIR})
list(PREPEND CMAKE_PREFIX_PATH ${KKT_WINDOWS_QT_DIR}/lib/cmake)
