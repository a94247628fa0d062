/*
 * Installs Qt's own Russian texts through a translator parented to the application object, which
 * must exist first; a failed load installs nothing.
 */
#include "platform/widgets/Translations.h"

#include "platform/widgets/QtCompat.h"

#include <QCoreApplication>
#include <QTranslator>

bool InstallRussianQtTranslations() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ru"), QtTranslationsPath())) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
