#pragma once
// The system's own words for a failed call, for the details the register's refusals carry.

#include <string>

// An error number as the system gives it: errno on POSIX systems, GetLastError() on Windows.
using SystemErrorCode = int;

// The system's text for the error number, without the line end Windows puts after it.
std::u16string SystemErrorText(SystemErrorCode code);
// The text of the last failed call of this thread: errno's, or on Windows the thread's last error.
std::u16string LastSystemErrorText();
