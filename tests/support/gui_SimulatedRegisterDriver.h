#pragma once
// The driver made as the program makes it, on a factory-fresh simulated register whose state lives in a
// temporary folder of its own, never the user's: what the page tests that walk against the real register
// share.

#include <QByteArray>
#include <QTemporaryDir>

class EmulatorSettings;

class SimulatedRegisterDriver {
public:
    SimulatedRegisterDriver() = default;
    SimulatedRegisterDriver(const SimulatedRegisterDriver&) = delete;
    SimulatedRegisterDriver& operator=(const SimulatedRegisterDriver&) = delete;
    // Frees the driver and gives XDG_DATA_HOME its value back.
    ~SimulatedRegisterDriver();

    // Points XDG_DATA_HOME at the temporary folder and creates the driver; call under
    // ASSERT_NO_FATAL_FAILURE.
    void Start();
    // The simulated register's own settings, as its settings dialog reaches them; none where the
    // register is behind COM.
    EmulatorSettings& Settings() const;

private:
    QTemporaryDir FDataHome;
    QByteArray FPreviousDataHome;
    bool FStarted = false;
};
