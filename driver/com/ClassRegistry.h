#pragma once
// Reading the classes' registration under HKEY_CLASSES_ROOT in either bitness's view of the registry: a
// key's default value, whether a key is there, and the file a class's server is.

#include <windows.h>

#include <string>

// The view of the registry that this program sees, or the one that programs of the other bitness see.
enum class RegistryView { Own, Other };

// The flag that opens a key in the view (none for our own).
REGSAM ViewFlag(RegistryView view);

// "32" or "64": the bitness of the programs that see the view.
const wchar_t* ViewBitness(RegistryView view);

// The default value of <parent>\<key>, a string, with environment strings left as they are; empty where
// there is none.
std::wstring DefaultValue(HKEY parent, const std::wstring& key, REGSAM viewFlag);
std::wstring DefaultValue(const std::wstring& key, RegistryView view); // under HKEY_CLASSES_ROOT

bool KeyExists(const std::wstring& key, RegistryView view); // under HKEY_CLASSES_ROOT

// The file of a registered server: environment strings expanded, the quotes and, for a local server's
// command line, its arguments taken off.
std::wstring ServerFileOf(const std::wstring& registered);

// The in-process server's file of HKEY_CLASSES_ROOT\CLSID\<classId> in the view, else its local server's;
// empty where neither is registered.
std::wstring ClassServerFile(const std::wstring& classId, RegistryView view);
