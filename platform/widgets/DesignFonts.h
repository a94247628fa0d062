#pragma once
// The forms' designed fonts on the platform at hand. Windows has the designed families. Elsewhere they are
// missing, and asking for a missing family makes fontconfig sort every installed font to find a
// substitute, several times per font before the window first paints; so installed metric-compatible
// families stand in (fonts-liberation2): Liberation Sans for Arial, Liberation Mono for Courier New, and
// Liberation Sans for Tahoma too, which has no free metric-compatible face and whose widths Arial's come
// nearest to. The forms set their fonts in code, since the designs give character heights in pixels.

#include <QFont>
#include <QString>

// The family that shows the designed one here; a family without a stand-in is returned as it is.
QString DesignFamily(const QString& designed);

// The designed family at a character height in pixels; outside Windows hinted fully, to whole pixels, as
// Windows draws it.
QFont DesignFont(const QString& designed, int pixelSize);
