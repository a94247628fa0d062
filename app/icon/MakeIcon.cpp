// Build tool: writes the program's icon, as drawn in code, either as the pixels the program shows
// (a C++ source) or into an .ico file for the Windows executable's resources. In the .ico each size is
// stored as PNG, which the desktop reads since Windows Vista.
// Usage: kkticon <output.ico>
//        kkticon --pixels <output.cpp>

#include "app/AppIconDrawing.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtEndian>

#include <cstdio>
#include <cstring>

namespace {

const int kIcoSizes[] = {16, 24, 32, 48, 64, 256};
// The sizes a window shows; 256 is for the executable's large views only.
const int kWindowSizes[] = {16, 24, 32, 48, 64};

void PutWord(QByteArray& out, quint16 value) {
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void PutDword(QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

bool WriteFile(const char* name, const QByteArray& bytes) {
    QFile file(QString::fromLocal8Bit(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "kkticon: cannot write %s\n", name);
        return false;
    }
    return true;
}

QByteArray PixelsSource() {
    QByteArray source = "// Written by kkticon from the drawing in app/AppIconDrawing.cpp.\n"
                        "#include \"app/AppIcon.h\"\n\nnamespace {\n";
    for (int size : kWindowSizes) {
        const QImage image = AppIconImage(size);
        source += "const quint32 kIcon" + QByteArray::number(size) + "[] = {";
        for (int y = 0; y < size; ++y) {
            const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
            source += "\n   ";
            for (int x = 0; x < size; ++x)
                source += " 0x" + QByteArray::number(row[x], 16).rightJustified(8, '0') + ",";
        }
        source += "\n};\n";
    }
    source += "const AppIconPixels kPixels[] = {";
    for (int size : kWindowSizes)
        source += "{" + QByteArray::number(size) + ", kIcon" + QByteArray::number(size) + "}, ";
    source += "};\n} // namespace\n\n"
              "std::span<const AppIconPixels> BuiltAppIconPixels() {\n    return kPixels;\n}\n";
    return source;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--pixels") == 0)
        return WriteFile(argv[2], PixelsSource()) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: kkticon <output.ico> | kkticon --pixels <output.cpp>\n");
        return 2;
    }
    QList<QByteArray> images;
    for (int size : kIcoSizes) {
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
        const int size = kIcoSizes[i];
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

    return WriteFile(argv[1], ico) ? 0 : 1;
}
