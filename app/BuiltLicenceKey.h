#pragma once
// The run-time licence key the program was built with, for a licensed driver control: the contents of the
// file KKT_COM_LICENSE_KEY_FILE named at configure time, exactly; empty where none was named. Its source
// is generated then (cmake/KktLicenceKey.cmake), so that the key is in no build file.

#include <string>

std::u16string BuiltLicenceKey();
