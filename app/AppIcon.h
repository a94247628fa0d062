#pragma once
// The program's icon at the sizes the desktop asks for, from pixels kkticon drew at build time: drawing
// five sizes with antialiasing at every start would delay the first window for nothing.

#include <QIcon>
#include <QtGlobal>

#include <span>

struct AppIconPixels {
    int size;
    // size × size premultiplied ARGB pixels, row by row.
    const quint32* argb;
};

// Written by kkticon into the build folder.
std::span<const AppIconPixels> BuiltAppIconPixels();

QIcon AppIcon();
