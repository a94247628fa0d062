// Entry point of the widget tests: a QApplication on the offscreen platform, fixed regional formats so
// the expected date texts do not depend on the machine, then GoogleTest.

#include "platform/widgets/QtCompat.h"
#include "platform/widgets/RegionalFormats.h"

#include <QApplication>
#include <QOperatingSystemVersion>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A run under Wine meant for a Windows version (KKT_WINE_WINDOWS, cmake/wine-env.sh) sees that version,
// and on Windows 7 Qt takes the input path from before pointer messages: else its tests would pass
// on a system other than the one they are meant for.
bool OnTheWindowsMeant() {
#if defined(Q_OS_WIN)
    const QByteArray meant = qgetenv("KKT_WINE_WINDOWS");
    const QOperatingSystemVersion running = QOperatingSystemVersion::current();
    if (meant == "win7" && (running >= QOperatingSystemVersion::Windows8 ||
                            !qgetenv("QT_QPA_PLATFORM").contains("nowmpointer"))) {
        std::fprintf(stderr,
                     "meant for Windows 7 without pointer messages, but on Windows %d.%d, platform \"%s\"\n",
                     running.majorVersion(), running.minorVersion(), qgetenv("QT_QPA_PLATFORM").constData());
        return false;
    }
    if (meant == "win10" && running < QOperatingSystemVersion::Windows10) {
        std::fprintf(stderr, "meant for Windows 10, but on Windows %d.%d\n", running.majorVersion(),
                     running.minorVersion());
        return false;
    }
#endif
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!OnTheWindowsMeant())
        return 1;
#if !defined(Q_OS_WIN)
    // Under Wine the tests run on the windows platform, which needs no X display there and has the fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Scaled as the program is.
    PrepareHighDpiScaling();
    QApplication application(argc, argv);
    SetRegionalFormats({QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"), QLocale::c()});
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
