#pragma once
// The one locale of a call to the control: the calling thread's, which is the user's regional settings
// unless the thread was given others. Invoke tells it to the control, the client site's LocaleID ambient
// property answers it, and text the control answers is read in it, so "3,5" or "05.03.2024 18:00:00"
// mean to us what they meant to the control that wrote them.

#include <windows.h>

inline LCID CallLocale() {
    return GetThreadLocale();
}
