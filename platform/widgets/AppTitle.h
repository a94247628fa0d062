#pragma once

#include <QString>

// The application's title: the executable's file name without its extension. The program sets no title
// of its own; the default error display and the plain message box use this one.
QString ApplicationTitle();
