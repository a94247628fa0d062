// The designed fonts on this platform: each designed family is shown by a face that is installed, so no
// substitute has to be searched for, and the fixed-pitch design stays fixed-pitch.

#include "platform/widgets/DesignFonts.h"

#include <QFontInfo>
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

TEST(DesignFonts, DesignedNamesMatchInAnyCaseAndOthersStayAsTheyAre) {
    EXPECT_EQ(DesignFamily(QStringLiteral("courier new")), DesignFamily(QStringLiteral("Courier New")));
    EXPECT_EQ(DesignFamily(QStringLiteral("Verdana")), QStringLiteral("Verdana"));
}

} // namespace
