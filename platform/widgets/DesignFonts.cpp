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
#if !defined(Q_OS_WIN)
    // Windows draws the designed faces hinted to whole pixels, and the forms' captions were fitted to
    // that. fontconfig's usual slight hinting would place glyphs at fractional positions instead: softer
    // captions of other widths, and each glyph drawn at several sub-pixel offsets before the window
    // first paints.
    font.setHintingPreference(QFont::PreferFullHinting);
#endif
    return font;
}
