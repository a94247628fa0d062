#pragma once

#include <QIcon>
#include <QImage>

// The program's icon: a cash register with a receipt, drawn at the sizes the desktop asks for, so the
// program ships no image files.
QIcon AppIcon();

// The same drawing at one size, without a running application: the Windows build makes the
// executable's .ico from it.
QImage AppIconImage(int size);
