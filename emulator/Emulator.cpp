#include "emulator/Emulator.h"

#include "platform/runtime/Exception.h"

// Placeholder until the simulated register lands.
std::unique_ptr<IQuorvelDispatch> CreateEmulator() {
    throw EOleException(u"Симулятор ККТ недоступен");
}
