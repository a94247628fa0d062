/*
 * Creates the simulated register and hands its ownership to the caller.
 */
#include "emulator/Emulator.h"

#include "emulator/SimulatedRegister.h"

std::unique_ptr<IQuorvelDispatch> CreateEmulator() {
    return std::make_unique<SimulatedRegister>();
}
