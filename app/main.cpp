// kktreg: registers a cash register with its fiscal drive and prepares its link to the fiscal data
// operator, through the register maker's driver control.

#include "app/AppIcon.h"
#include "app/DefaultBackend.h"
#include "app/DriverCallWaiting.h"
#include "app/MainWindowHandle.h"
#include "app/fmuMain.h"
#include "driver/untDriver.h"
#include "platform/widgets/DesignFonts.h"
#include "platform/widgets/GuardedApplication.h"
#include "platform/widgets/QtCompat.h"
#include "platform/widgets/RegionalFormats.h"
#include "platform/widgets/Translations.h"

#if !defined(KKT_DRIVER_BACKEND_COM)
#include "emulator/dialog/EmulatorSettingsDialog.h"
#endif

int main(int argc, char* argv[]) {
    PrepareHighDpiScaling();
    // Every handler's error goes to the default error display, and the window stays usable.
    GuardedApplication application(argc, argv);
#if !defined(Q_OS_WIN)
    // Qt's own default face would be searched for through fontconfig and loaded besides the forms' face
    // before the window first paints; the forms' designed font as the program's default saves both.
    QApplication::setFont(DesignFont(QStringLiteral("Tahoma"), 11));
#endif
    application.setWindowIcon(AppIcon());
    InitRegionalFormats();
    InstallRussianQtTranslations();
    SetDriverBackendFactory(CreateDefaultBackend);
#if defined(KKT_DRIVER_BACKEND_COM)
    SetControlOwnerWindow(MainWindowHandle);
#else
    InstallEmulatorSettingsDialog();
#endif
    DriverCallWaiting driverCallWaiting;
    TfmMain fmMain;
    fmMain.show();
    return application.exec();
}
