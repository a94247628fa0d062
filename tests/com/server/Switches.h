#pragma once
// The server's switches as the tests set them in the registry (see TestRegisterServer.h), read once
// when an object is made, and the hosting log the server writes back there.

#include <map>
#include <string>

class Switches {
public:
    // Reads every value under the switches key; none is there when no test set any.
    static Switches Read();

    // The value of a switch, or empty.
    std::wstring Value(const std::wstring& name) const;
    bool IsOn(const std::wstring& name) const { return Value(name) == L"1"; }

private:
    std::map<std::wstring, std::wstring> FValues;
};

// Appends one line to the hosting log.
void LogHosting(const std::wstring& entry);
