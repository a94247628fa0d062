#pragma once

#include <QIcon>

// The program's icon: a cash register with a receipt, drawn at the sizes the desktop asks for, so the
// program ships no image files.
QIcon AppIcon();
