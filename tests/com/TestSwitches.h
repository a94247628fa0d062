#pragma once
// The test server's switches from the tests' side: set before the driver is created, cleared after.

#include <string>

void SetServerSwitch(const std::wstring& name, const std::wstring& value);
// Removes every switch and the hosting log.
void ClearServerSwitches();
// The server's hosting log so far, one event a line.
std::string ServerHostLog();
