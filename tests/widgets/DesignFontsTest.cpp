// The designed fonts on this platform: each designed family is shown by a face that is installed, so no
// substitute has to be searched for, and the fixed-pitch design stays fixed-pitch.

#include "platform/widgets/DesignFonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Design {
    const char* designed;
    const char* shownHere;
    bool fixedPitch;
};

#if defined(Q_OS_WIN)
const Design kDesigns[] = {
    {"Tahoma", "Tahoma", false}, {"Arial", "Arial", false}, {"Courier New", "Courier New", true}};
#else
const Design kDesigns[] = {{"Tahoma", "Liberation Sans", false},
                           {"Arial", "Liberation Sans", false},
                           {"Courier New", "Liberation Mono", true}};
#endif

TEST(DesignFonts, EachDesignedFamilyIsShownByAnInstalledFace) {
    for (const auto& design : kDesigns) {
        const QFont font = DesignFont(QString::fromLatin1(design.designed), 15);
        EXPECT_EQ(font.family(), QString::fromLatin1(design.shownHere)) << design.designed;
        EXPECT_EQ(font.pixelSize(), 15) << design.designed;
        const QFontInfo shown(font);
        EXPECT_EQ(shown.family(), QString::fromLatin1(design.shownHere)) << design.designed;
        EXPECT_EQ(shown.fixedPitch(), design.fixedPitch) << design.designed;
    }
}

// Windows lays captions out in whole pixels; so do the stand-ins, or a caption would come out wider or
// narrower than the form it was fitted to.
TEST(DesignFonts, CaptionsAreWholePixelsWide) {
    for (const auto& design : kDesigns)
        for (int pixels : {11, 15}) {
            const QFontMetricsF metrics(DesignFont(QString::fromLatin1(design.designed), pixels));
            for (const QString& caption :
                 {QStringLiteral("Запрос состояния ККТ"), QStringLiteral("01. Подключение"),
                  QStringLiteral("Настройка свойств...")}) {
                const qreal width = metrics.horizontalAdvance(caption);
                EXPECT_EQ(width, std::round(width))
                    << design.designed << " " << pixels << " px: " << caption.toStdString();
            }
        }
}

TEST(DesignFonts, DesignedNamesMatchInAnyCaseAndOthersStayAsTheyAre) {
    EXPECT_EQ(DesignFamily(QStringLiteral("courier new")), DesignFamily(QStringLiteral("Courier New")));
    EXPECT_EQ(DesignFamily(QStringLiteral("Verdana")), QStringLiteral("Verdana"));
}

} // namespace
