#pragma once
// A scripted stand-in for the driver control. It records every property put, property get and method
// call in order, and answers with scripted values and result codes, so a test can reach every failure
// point of a call sequence and check the exact order of what the program did.

#include "driver/QuorvelLib_TLB.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class FakeDispatch : public IQuorvelDispatch {
public:
    // One entry per access, e.g. "put TableNumber=18", "get ValueOfFieldString", "call ReadTable".
    std::vector<std::string> Log;

    // The value a property answers with until changed. A put also changes it, as a control would.
    void SetValue(int32_t dispId, const OleVariant& value) { FValues[dispId] = value; }
    // Values answered once each, in order, before falling back to the stored value.
    void QueueValues(int32_t dispId, std::vector<OleVariant> values);
    // The result code a method answers with from now on (0 unless set).
    void SetResult(const std::string& method, int32_t code) { FResults[method] = code; }
    // A method or property that fails as an automation call.
    void FailMethod(const std::string& method) { FFailingMethods.insert(method); }
    void FailProperty(int32_t dispId) { FFailingProperties.insert(dispId); }

    // The value of a property as the program left it (empty when never set).
    OleVariant Value(int32_t dispId) const;
    // Just the method calls, in order.
    std::vector<std::string> Calls() const;
    int CallCount(const std::string& method) const;

    OleVariant GetProperty(int32_t dispId) override;
    void SetProperty(int32_t dispId, const OleVariant& value) override;
    int32_t CallMethod(std::string_view name) override;

private:
    std::map<int32_t, OleVariant> FValues;
    std::map<int32_t, std::deque<OleVariant>> FQueued;
    std::map<std::string, int32_t> FResults;
    std::set<std::string> FFailingMethods;
    std::set<int32_t> FFailingProperties;
};

// Installs a FakeDispatch as the backend of the next CreateDriver and creates the driver; frees it when
// the test ends. The fake stays owned by the driver; Fake() points to it.
class FakeDriverScope {
public:
    FakeDriverScope();
    ~FakeDriverScope();
    FakeDriverScope(const FakeDriverScope&) = delete;
    FakeDriverScope& operator=(const FakeDriverScope&) = delete;

    FakeDispatch& Fake() { return *FFake; }

private:
    FakeDispatch* FFake = nullptr;
};

std::string ToPrintable(const OleVariant& value);
