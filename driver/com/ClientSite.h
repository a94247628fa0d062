#pragma once
// The client site a container gives the control it hosts: no in-place activation, no storage; its
// ambient properties say the control runs for a user (UserMode true) in the locale the program calls it
// in (LocaleID), the others are left to the control's defaults. Its window, and its frame's, is the
// program's main window, which a control asks for (IOleWindow, IOleInPlaceSite, IOleControlSite) to own
// the dialogs it opens, so they stay in front of the main window and keep it from taking input while
// they are up.

#include <oleidl.h>

#include <functional>

// The main window's handle when the control asks, nullptr while there is none.
using OwnerWindowSource = std::function<HWND()>;

// A new site with one reference, which the caller owns.
IOleClientSite* CreateClientSite(OwnerWindowSource ownerWindow = {});
