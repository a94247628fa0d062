#include "support/gui_SimulatedRegisterDriver.h"

#include "app/DefaultBackend.h"
#include "driver/untDriver.h"
#include "emulator/EmulatorSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

void SimulatedRegisterDriver::Start() {
    ASSERT_TRUE(FDataHome.isValid());
    FPreviousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", FDataHome.path().toLocal8Bit());
    FStarted = true;
    SetDriverBackendFactory(CreateDefaultBackend);
    CreateDriver();
    ASSERT_NE(Driver, nullptr);
#if defined(KKT_DRIVER_BACKEND_COM)
    // A Windows build makes the installed control: in the tests the test COM server, a simulated
    // register in a fresh folder of its own behind IDispatch, so every call crosses COM. Its settings
    // are the server's, out of reach.
    ASSERT_EQ(dynamic_cast<EmulatorSettings*>(&Driver->Backend()), nullptr);
#else
    ASSERT_NE(dynamic_cast<EmulatorSettings*>(&Driver->Backend()), nullptr);
#endif
}

SimulatedRegisterDriver::~SimulatedRegisterDriver() {
    if (!FStarted)
        return;
    FreeDriver();
    qputenv("XDG_DATA_HOME", FPreviousDataHome);
}

EmulatorSettings& SimulatedRegisterDriver::Settings() const {
    auto* settings = Driver ? dynamic_cast<EmulatorSettings*>(&Driver->Backend()) : nullptr;
    if (!settings)
        throw std::logic_error("no simulated register behind the driver");
    return *settings;
}
