#pragma once
// The header widl's output includes for AutomationBase.idl: the system's own declarations of what that
// file stands in for.
#include <oaidl.h>
