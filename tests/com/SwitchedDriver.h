#pragma once
// A fixture for tests that set the test server's switches and then create the driver through the access
// layer, as the program does at start.

#include "TestSwitches.h"

#include "app/DefaultBackend.h"
#include "driver/com/ComDispatch.h"
#include "driver/untDriver.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

inline const std::u16string kTestProgId = u"KktReg.TestRegister";

// The message of the error an action raises, "<no error>" when it raises none.
inline std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return ToUtf8(error.Message());
    }
    return "<no error>";
}

class SwitchedDriver : public testing::Test {
protected:
    void SetUp() override {
        FreeDriver();
        ClearServerSwitches();
        SetDriverBackendFactory([] { return CreateComDispatch(kTestProgId); });
    }
    void TearDown() override {
        FreeDriver();
        ClearServerSwitches();
        SetDriverBackendFactory(CreateDefaultBackend);
    }
};
