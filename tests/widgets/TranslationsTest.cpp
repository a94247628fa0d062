// Qt's own dialogs and menus speak Russian like the rest of the program.

#include "platform/widgets/Translations.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(Translations, QtsOwnTextsBecomeRussian) {
    ASSERT_TRUE(InstallRussianQtTranslations());
    // The file dialog's buttons and the edit fields' context menu.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Copy"), QStringLiteral("&Копировать"));
}

} // namespace
