#pragma once
// The drawing of the program's icon: a cash register with a receipt. The build tool kkticon turns it into
// the pixels the program shows (app/AppIcon) and into the Windows executable's .ico, so the program
// itself neither draws it nor ships image files.

#include <QImage>

// The drawing at one size, without a running application.
QImage AppIconImage(int size);
