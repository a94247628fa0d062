// The two date-time to text rules of the reports, on the fixed formats dd.MM.yyyy and HH:mm:ss, and the
// formats taken from a locale.

#include "platform/widgets/RegionalFormats.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct DateCase {
    TDateTime value;
    QString variantText; // the status report's variant conversion
    QString driveText;   // the fiscal drive report's date-time text
};

constexpr double kMs = 1.0 / 86400000.0;

TEST(DateText, VariantRuleAndDriveRule) {
    const DateCase cases[] = {
        // date part zero: the variant rule shows only the time, the drive rule always the date
        {0.0, QStringLiteral("00:00:00"), QStringLiteral("30.12.1899")},
        {0.25, QStringLiteral("06:00:00"), QStringLiteral("30.12.1899 06:00:00")},
        {0.999988426, QStringLiteral("23:59:59"), QStringLiteral("30.12.1899 23:59:59")},
        // time part zero: only the date, in both
        {45000.0, QStringLiteral("15.03.2023"), QStringLiteral("15.03.2023")},
        {1.0, QStringLiteral("31.12.1899"), QStringLiteral("31.12.1899")},
        // both parts
        {45366.5, QStringLiteral("15.03.2024 12:00:00"), QStringLiteral("15.03.2024 12:00:00")},
        {45000.0 + 1000 * kMs, QStringLiteral("15.03.2023 00:00:01"), QStringLiteral("15.03.2023 00:00:01")},
        // one millisecond after midnight is not midnight; its seconds read 00
        {45000.0 + kMs, QStringLiteral("15.03.2023 00:00:00"), QStringLiteral("15.03.2023 00:00:00")},
        // below half a millisecond is midnight
        {45000.0 + 0.4 * kMs, QStringLiteral("15.03.2023"), QStringLiteral("15.03.2023")},
        // the last half millisecond of a day rounds into the next day
        {45000.0 + 1.0 - 0.4 * kMs, QStringLiteral("16.03.2023"), QStringLiteral("16.03.2023")},
        // before 30.12.1899 the fraction still counts forward from midnight
        {-1.25, QStringLiteral("29.12.1899 06:00:00"), QStringLiteral("29.12.1899 06:00:00")},
        {-1.0, QStringLiteral("29.12.1899"), QStringLiteral("29.12.1899")},
        {-2.75, QStringLiteral("28.12.1899 18:00:00"), QStringLiteral("28.12.1899 18:00:00")},
        {-0.5, QStringLiteral("12:00:00"), QStringLiteral("30.12.1899 12:00:00")},
        {-1.0 - (1.0 - 0.4 * kMs), QStringLiteral("00:00:00"), QStringLiteral("30.12.1899")},
        {-2.0 - (1.0 - 0.4 * kMs), QStringLiteral("29.12.1899"), QStringLiteral("29.12.1899")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(VarDateToText(c.value), c.variantText);
        EXPECT_EQ(DateTimeToText(c.value), c.driveText);
    }
}

TEST(DateText, DateAndTimeAlone) {
    EXPECT_EQ(DateToText(45366.75), QStringLiteral("15.03.2024"));
    EXPECT_EQ(TimeToText(45366.75), QStringLiteral("18:00:00"));
    EXPECT_EQ(DateToText(-1.25), QStringLiteral("29.12.1899"));
    EXPECT_EQ(TimeToText(-1.25), QStringLiteral("06:00:00"));
}

TEST(DateText, FollowsTheFormatsInForce) {
    const RegionalFormats saved = CurrentRegionalFormats();
    SetRegionalFormats({QStringLiteral("yyyy-MM-dd"), QStringLiteral("H.mm"), QLocale::c()});
    EXPECT_EQ(DateTimeToText(45366.375), QStringLiteral("2024-03-15 9.00"));
    EXPECT_EQ(VarDateToText(0.375), QStringLiteral("9.00"));
    SetRegionalFormats(saved);
}

struct LocaleCase {
    const char* locale;
    QString shortDate;
    QString longTime;
};

TEST(RegionalFormats, FromLocaleDropsTheTimeZoneOfTheLongTime) {
    const LocaleCase cases[] = {
        {"ru_RU", QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")},
        {"en_US", QStringLiteral("M/d/yy"), QStringLiteral("h:mm:ss AP")},
        {"de_DE", QStringLiteral("dd.MM.yy"), QStringLiteral("HH:mm:ss")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        ASSERT_TRUE(locale.timeFormat(QLocale::LongFormat).contains(QLatin1Char('t')))
            << "the locale's own long time format has a zone field";
        const RegionalFormats formats = RegionalFormats::FromLocale(locale);
        EXPECT_EQ(formats.shortDate, c.shortDate);
        EXPECT_EQ(formats.longTime, c.longTime);
    }
}

TEST(RegionalFormats, RussianLocaleGivesTheReportsDateTimeText) {
    const RegionalFormats saved = CurrentRegionalFormats();
    SetRegionalFormats(RegionalFormats::FromLocale(QLocale(QStringLiteral("ru_RU"))));
    EXPECT_EQ(DateTimeToText(45366.5 + 5.0 / 86400), QStringLiteral("15.03.2024 12:00:05"));
    EXPECT_EQ(VarDateToText(45366.0), QStringLiteral("15.03.2024"));
    SetRegionalFormats(saved);
}

TEST(RegionalFormats, AMachineWithoutRegionalSettingsGetsTheRussianFormats) {
    if (QLocale::system().language() != QLocale::C)
        GTEST_SKIP() << "this machine has regional settings: " << QLocale::system().name().toStdString();
    const RegionalFormats saved = CurrentRegionalFormats();
    InitRegionalFormats();
    EXPECT_EQ(CurrentRegionalFormats().shortDate, QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(DateTimeToText(45366.5), QStringLiteral("15.03.2024 12:00:00"));
    SetRegionalFormats(saved);
}

} // namespace
