#include "platform/widgets/RegionalFormats.h"

#include <QRegularExpression>
#include <cmath>

namespace {

constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;
const QDate kOleEpoch(1899, 12, 30);

RegionalFormats& Formats() {
    static RegionalFormats formats{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"), QLocale::c()};
    return formats;
}

// Whole days and milliseconds of the day, rounded to the millisecond the way the desktop rounds.
void Split(TDateTime value, qint64& days, qint64& ms) {
    days = static_cast<qint64>(std::trunc(value));
    ms = std::llround(std::fabs(value - static_cast<double>(days)) * kMsPerDay);
    if (ms >= kMsPerDay) { // 23:59:59.9996 rounds into the next day, also before 30.12.1899
        ms -= kMsPerDay;
        days += 1;
    }
}

} // namespace

RegionalFormats RegionalFormats::FromLocale(const QLocale& locale) {
    QString time = locale.timeFormat(QLocale::LongFormat);
    // Drop the zone field "t" (and any blank before it), which lives outside quoted literals.
    QString stripped;
    bool quoted = false;
    for (const QChar c : time) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        stripped += c;
    }
    return {locale.dateFormat(QLocale::ShortFormat), stripped.trimmed(), locale};
}

void InitRegionalFormats() {
    const QLocale system = QLocale::system();
    const bool unset = system.language() == QLocale::C;
    Formats() = RegionalFormats::FromLocale(unset ? QLocale(QLocale::Russian, QLocale::Russia) : system);
}

void SetRegionalFormats(const RegionalFormats& formats) {
    Formats() = formats;
}

const RegionalFormats& CurrentRegionalFormats() {
    return Formats();
}

QDate OleDateToDate(TDateTime value) {
    qint64 days = 0, ms = 0;
    Split(value, days, ms);
    return kOleEpoch.addDays(days);
}

QTime OleDateToTime(TDateTime value) {
    qint64 days = 0, ms = 0;
    Split(value, days, ms);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QString DateToText(TDateTime value) {
    return Formats().locale.toString(OleDateToDate(value), Formats().shortDate);
}

QString TimeToText(TDateTime value) {
    return Formats().locale.toString(OleDateToTime(value), Formats().longTime);
}

QString VarDateToText(TDateTime value) {
    qint64 days = 0, ms = 0;
    Split(value, days, ms);
    if (days == 0)
        return TimeToText(value);
    if (ms == 0)
        return DateToText(value);
    return DateToText(value) + QLatin1Char(' ') + TimeToText(value);
}

QString DateTimeToText(TDateTime value) {
    qint64 days = 0, ms = 0;
    Split(value, days, ms);
    if (ms == 0)
        return DateToText(value);
    return DateToText(value) + QLatin1Char(' ') + TimeToText(value);
}
