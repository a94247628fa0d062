#pragma once
// The control's own settings dialog, as a driver shows it inside ShowProperties: a modal Win32 dialog
// with an edit and an OK button, owned by the window the client site gives, open until the user closes
// it. What was typed is written to the hosting log, "Dialog text <text>", or "Dialog cancelled" when it
// was closed otherwise; "Dialog owner none" when the site gives no window (the dialog then has none).

#include <windows.h>

#include <ole2.h>

// The dialog's title, by which the tests find it.
#define KKT_TEST_REGISTER_DIALOG_TITLE L"Свойства драйвера"
#define KKT_TEST_REGISTER_DIALOG_TITLE_UTF8 "Свойства драйвера"

void ShowPropertiesDialog(IOleClientSite* site);
