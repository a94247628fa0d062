#pragma once
// What differs between the two Qt versions the program is built with: Qt 6 on Linux, Qt 5.15 for
// Windows (the last Qt whose DLLs load on Windows 7 and 8.1). Everything else is written once, for both.

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QInputEvent>
#include <QLibraryInfo>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

// The type of a native event filter's result.
using NativeEventResult = qintptr;
// An index into a QString (int in Qt 5).
using QStringIndex = qsizetype;

inline bool IsInputEvent(const QEvent* event) {
    return event->isInputEvent();
}

// The icon's pixmap for a widget, at the widget's own device pixel ratio.
inline QPixmap IconPixmapFor(const QIcon& icon, const QWidget* widget, const QSize& size, QIcon::Mode mode) {
    return icon.pixmap(size, widget->devicePixelRatio(), mode);
}

inline QString QtTranslationsPath() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

// Qt 6 scales to the system's setting by itself, at the exact factor.
inline void PrepareHighDpiScaling() {}

#else

using NativeEventResult = long;
using QStringIndex = int;

inline bool IsInputEvent(const QEvent* event) {
    return dynamic_cast<const QInputEvent*>(event) != nullptr;
}

// Qt 5 takes the ratio from the widget's window (with high-DPI pixmaps on, see PrepareHighDpiScaling).
inline QPixmap IconPixmapFor(const QIcon& icon, const QWidget* widget, const QSize& size, QIcon::Mode mode) {
    return icon.pixmap(widget->window()->windowHandle(), size, mode);
}

inline QString QtTranslationsPath() {
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
}

// Before the application object: Qt 5 leaves scaling off, and once on it rounds the factor (125 % drawn
// at 1x, 150 % at 2x). As Qt 6 does: scaled at the system's exact factor, icons drawn at it too.
inline void PrepareHighDpiScaling() {
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

#endif
