#pragma once
// The test control's class factory, shared by its DLL and its local-server EXE: licensed when a switch
// says so, it makes the objects, which load their type library from the server's module.

#include <ocidl.h>
#include <windows.h>

// The one factory, which lives as long as the module.
IClassFactory2& TestRegisterFactory();

// The module that holds the type library: the DLL, or the EXE of the local server.
void SetTestRegisterModule(HMODULE module);

// Whether objects or locks (IClassFactory::LockServer) keep the server.
bool TestRegisterInUse();

// What the server does once its last object and its last lock have gone: a local server ends then.
void OnTestRegisterUnused(void (*unused)());
