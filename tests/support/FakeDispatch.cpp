/*
 * Answers the driver's calls from scripted tables. Each access is logged first, then checked
 * against the names set to fail, and only then answered, so a failed access still shows in the log
 * but changes no value and uses up no queued one. FakeDriverScope puts such a fake behind the
 * driver by exchanging the backend factory, which has to happen before CreateDriver.
 */
#include "support/FakeDispatch.h"

#include "app/DefaultBackend.h"
#include "driver/untDriver.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"

#include <algorithm>

namespace {

std::string NameOf(int32_t dispId) {
    const char* name = PropertyName(dispId);
    // An id without a name is logged by number, for example "#7".
    return name ? name : "#" + std::to_string(dispId);
}

} // namespace

std::string ToPrintable(const OleVariant& value) {
    // Empty gets a text of its own so that the log tells it apart from an empty string.
    switch (value.GetKind()) {
    case OleVariant::Kind::Empty:
        return "<empty>";
    case OleVariant::Kind::Boolean:
        return value.AsBoolean() ? "true" : "false";
    default:
        return ToUtf8(value.AsString());
    }
}

void FakeDispatch::QueueValues(int32_t dispId, std::vector<OleVariant> values) {
    auto& queue = FQueued[dispId];
    queue.insert(queue.end(), values.begin(), values.end());
}

OleVariant FakeDispatch::Value(int32_t dispId) const {
    const auto it = FValues.find(dispId);
    return it == FValues.end() ? OleVariant() : it->second;
}

std::vector<std::string> FakeDispatch::Calls() const {
    std::vector<std::string> calls;
    // The prefix has five characters, so "call ReadTable" gives "ReadTable"; entries of gets and
    // puts are passed over.
    for (const auto& entry : Log)
        if (entry.rfind("call ", 0) == 0)
            calls.push_back(entry.substr(5));
    return calls;
}

int FakeDispatch::CallCount(const std::string& method) const {
    const auto calls = Calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), method));
}

OleVariant FakeDispatch::GetProperty(int32_t dispId) {
    Log.push_back("get " + NameOf(dispId));
    if (FFailingProperties.count(dispId))
        throw EOleException(u"Ошибка вызова свойства");
    auto queued = FQueued.find(dispId);
    // Queued values win over the stored one, even over a later put. A used-up queue stays in the
    // map, hence the test for emptiness.
    if (queued != FQueued.end() && !queued->second.empty()) {
        OleVariant value = queued->second.front();
        queued->second.pop_front();
        return value;
    }
    return Value(dispId);
}

void FakeDispatch::SetProperty(int32_t dispId, const OleVariant& value) {
    Log.push_back("put " + NameOf(dispId) + "=" + ToPrintable(value));
    if (FFailingProperties.count(dispId))
        throw EOleException(u"Ошибка вызова свойства");
    FValues[dispId] = value;
}

int32_t FakeDispatch::CallMethod(std::string_view name) {
    const std::string method(name);
    Log.push_back("call " + method);
    if (FFailingMethods.count(method))
        throw EOleException(u"Ошибка вызова метода");
    const auto it = FResults.find(method);
    return it == FResults.end() ? 0 : it->second;
}

FakeDriverScope::FakeDriverScope() {
    FreeDriver();
    SetDriverBackendFactory([this] {
        auto fake = std::make_unique<FakeDispatch>();
        // The plain pointer is taken before ownership leaves with the return, and is good only as
        // long as the driver keeps its backend.
        FFake = fake.get();
        return fake;
    });
    CreateDriver();
}

FakeDriverScope::~FakeDriverScope() {
    FreeDriver();
    // The factory set by the constructor captures this object, so it must be replaced before the
    // object is gone.
    SetDriverBackendFactory(CreateDefaultBackend);
}
