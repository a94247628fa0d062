#pragma once
// The user's regional date and time formats, taken once at program start, and the two date-time to
// text rules of the reports. Date-times are OLE dates (platform/runtime/OleDate.h).

#include "platform/runtime/OleDate.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

struct RegionalFormats {
    QString shortDate; // Qt date pattern, e.g. "dd.MM.yyyy"
    QString longTime;  // Qt time pattern without a time zone, e.g. "HH:mm:ss"
    QLocale locale;    // month and day names, where a pattern has them

    // The formats of a locale: its short date format, and its long time format without the time-zone
    // field that Qt adds and the desktop's own long time format does not have.
    static RegionalFormats FromLocale(const QLocale& locale);
};

// Takes the formats from the user's locale; the program's start calls it once. A machine with no
// regional settings at all (the C locale) gets the Russian formats of the program's own texts.
void InitRegionalFormats();
// Replaces the formats in force (tests use fixed ones).
void SetRegionalFormats(const RegionalFormats& formats);
const RegionalFormats& CurrentRegionalFormats();

QDate OleDateToDate(TDateTime value);
QTime OleDateToTime(TDateTime value);

// The variant conversion: only the time when the date part is zero, only the date when the time part
// is zero, else date, a blank and time.
QString VarDateToText(TDateTime value);
// The application's conversion: always the date; the time after a blank unless it is exactly midnight.
QString DateTimeToText(TDateTime value);
QString DateToText(TDateTime value); // short date only
QString TimeToText(TDateTime value); // long time only
