#include "platform/widgets/DesignFonts.h"

QString DesignFamily(const QString& designed) {
#if defined(Q_OS_WIN)
    return designed;
#else
    static const struct {
        QLatin1String designed;
        QLatin1String installed;
    } kStandIns[] = {
        {QLatin1String("Tahoma"), QLatin1String("Liberation Sans")},
        {QLatin1String("Arial"), QLatin1String("Liberation Sans")},
        {QLatin1String("Courier New"), QLatin1String("Liberation Mono")},
    };
    for (const auto& standIn : kStandIns)
        if (designed.compare(standIn.designed, Qt::CaseInsensitive) == 0)
            return standIn.installed;
    return designed;
#endif
}

QFont DesignFont(const QString& designed, int pixelSize) {
    QFont font(DesignFamily(designed));
    font.setPixelSize(pixelSize);
    return font;
}
