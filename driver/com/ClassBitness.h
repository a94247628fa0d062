#pragma once
// A control registered for programs of the other bitness only: a 64-bit program cannot load a 32-bit
// in-process control nor the other way round, and Windows keeps the two registrations in separate views
// of the registry, so the program sees the bare "Class not registered". Said plainly instead.

#include "driver/com/ClassRegistry.h"

#include <objbase.h>

#include <string>

// "32" or "64": the bitness of the programs whose view holds the in-process class of the ProgID, looked
// up in the given view; empty where the view has none.
std::u16string InProcessClassBitness(const std::u16string& progId, RegistryView view);

// Raises EOleException for a failed creation of the control, with the message of CreationMessages.h
// that fits: where the class is registered only in the other bitness's view, or its server registered in
// our own view is an image of the other bitness (the system's "Bad EXE format", 0x800700C1), the bitness
// to take; a ProgID registered nowhere, a damaged registration, a missing server file, access denied, a
// server that does not start, each with what to do; any other failure the system's text for the code,
// naming the ProgID, its inserts filled with the server's path.
[[noreturn]] void RaiseCreationError(const std::u16string& progId, HRESULT code);
