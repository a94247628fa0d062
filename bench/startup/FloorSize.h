#pragma once
// The window size of a floor program, from its first argument "WIDTHxHEIGHT" (kktreg's own size, which
// run.sh measures), or kktreg's designed client size.

#include <QSize>
#include <QString>
#include <QStringList>

inline QSize FloorSize(int argc, char** argv) {
    if (argc > 1) {
        const QStringList parts = QString::fromLatin1(argv[1]).split(QLatin1Char('x'));
        if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
            return {parts[0].toInt(), parts[1].toInt()};
    }
    return {747, 562};
}
