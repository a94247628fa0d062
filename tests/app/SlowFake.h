#pragma once
// The scripted fake control with something to do while a named method or property is being answered:
// the tests make their input, or look at the windows, from inside a call into the driver.

#include "driver/QuorvelLib_TLB.h"
#include "support/FakeDispatch.h"

#include <functional>
#include <string>
#include <string_view>

class SlowFake final : public FakeDispatch {
public:
    std::function<void(const std::string&)> During;

    int32_t CallMethod(std::string_view name) override {
        Run(std::string(name));
        return FakeDispatch::CallMethod(name);
    }
    OleVariant GetProperty(int32_t dispId) override {
        Run(PropertyName(dispId));
        return FakeDispatch::GetProperty(dispId);
    }

private:
    void Run(const std::string& what) {
        if (During)
            During(what);
    }
};
