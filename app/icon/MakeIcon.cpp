// Build tool of the Windows program: writes the program's icon, as drawn in code, into an .ico file for
// the executable's resources. Each size is stored as PNG, which the desktop reads since Windows Vista.
// Usage: kkticon <output.ico>

#include "app/AppIcon.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtEndian>

#include <cstdio>

namespace {

const int kSizes[] = {16, 24, 32, 48, 64, 256};

void PutWord(QByteArray& out, quint16 value) {
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void PutDword(QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kkticon <output.ico>\n");
        return 2;
    }
    QList<QByteArray> images;
    for (int size : kSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!AppIconImage(size).save(&buffer, "PNG"))
            return 1;
        images.append(png);
    }

    // Header, one directory entry per image, then the images.
    QByteArray ico;
    PutWord(ico, 0);
    PutWord(ico, 1); // an icon, not a cursor
    PutWord(ico, static_cast<quint16>(images.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int size = kSizes[i];
        ico.append(static_cast<char>(size >= 256 ? 0 : size)); // 0 stands for 256
        ico.append(static_cast<char>(size >= 256 ? 0 : size));
        ico.append('\0'); // no palette
        ico.append('\0');
        PutWord(ico, 1);  // planes
        PutWord(ico, 32); // bits per pixel
        PutDword(ico, static_cast<quint32>(images[i].size()));
        PutDword(ico, offset);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images)
        ico.append(image);

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size()) {
        std::fprintf(stderr, "kkticon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
