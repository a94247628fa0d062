#pragma once
// The control's own settings dialog, as a driver shows it inside ShowProperties: a modal Win32 dialog
// with an edit and an OK button, owned by the window the client site gives, open until the user closes
// it. What was typed is written to the hosting log, "Dialog text <text>", or "Dialog cancelled" when it
// was closed otherwise; "Dialog owner none" when the site gives no window (the dialog then has none).
// The dialog can also be made hidden ahead and shown later (MakePropertiesDialog).

#include <windows.h>

#include <ole2.h>

// The dialog's title, by which the tests find it.
#define KKT_TEST_REGISTER_DIALOG_TITLE L"Свойства драйвера"
#define KKT_TEST_REGISTER_DIALOG_TITLE_UTF8 "Свойства драйвера"

void ShowPropertiesDialog(IOleClientSite* site);

// The same dialog made ahead, as drivers make theirs before the call that shows it: made now, hidden,
// owned by the site's window; "Dialog made hidden" is written to the hosting log ("Dialog not made" when
// the system made none). RunMadeDialog shows it and returns once the user has closed it, as a modal
// dialog (its owner disabled meanwhile, the thread's messages handled), and hides it again for the next
// time; the same lines as the modal dialog's go to the hosting log. The caller destroys it.
HWND MakePropertiesDialog(IOleClientSite* site);
void RunMadeDialog(HWND dialog);
