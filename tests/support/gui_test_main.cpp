// Entry point of the widget tests: a QApplication on the offscreen platform, fixed regional formats so
// the expected date texts do not depend on the machine, then GoogleTest.

#include "platform/widgets/QtCompat.h"
#include "platform/widgets/RegionalFormats.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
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
