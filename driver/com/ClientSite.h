#pragma once
// The client site a container gives the control it hosts: no window, no in-place activation, no
// storage; its ambient properties say the control runs for a user (UserMode true) in the locale the
// program calls it in (LocaleID), the others are left to the control's defaults.

#include <oleidl.h>

// A new site with one reference, which the caller owns.
IOleClientSite* CreateClientSite();
