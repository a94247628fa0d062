/*
 * Prints OLE date-times as text using one shared set of formats. InitRegionalFormats and
 * SetRegionalFormats replace that set, and the text functions read it anew on each call, so a
 * change affects only text made afterwards. SplitOleDate gives whole days and milliseconds of the
 * day; they become a QDate and a QTime, which the locale prints.
 */
#include "platform/widgets/RegionalFormats.h"

#include <QRegularExpression>

namespace {

// Day 0 of an OLE date: 2.0 is 01.01.1900.
const QDate kOleEpoch(1899, 12, 30);

// Built on first use, so text functions called before InitRegionalFormats get these fixed formats.
RegionalFormats& Formats() {
    static RegionalFormats formats{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"), QLocale::c()};
    return formats;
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
        // "HH:mm:ss t" leaves "HH:mm:ss " here; trimmed() below takes the blank.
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
    return kOleEpoch.addDays(SplitOleDate(value).days);
}

QTime OleDateToTime(TDateTime value) {
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(SplitOleDate(value).msOfDay));
}

QString DateToText(TDateTime value) {
    return Formats().locale.toString(OleDateToDate(value), Formats().shortDate);
}

QString TimeToText(TDateTime value) {
    return Formats().locale.toString(OleDateToTime(value), Formats().longTime);
}

QString VarDateToText(TDateTime value) {
    const OleDateParts parts = SplitOleDate(value);
    // Tested before the time: 0.0 gives "00:00:00" here, but "30.12.1899" from DateTimeToText.
    if (parts.days == 0)
        return TimeToText(value);
    if (parts.msOfDay == 0)
        return DateToText(value);
    return DateToText(value) + QLatin1Char(' ') + TimeToText(value);
}

QString DateTimeToText(TDateTime value) {
    if (SplitOleDate(value).msOfDay == 0)
        return DateToText(value);
    return DateToText(value) + QLatin1Char(' ') + TimeToText(value);
}
