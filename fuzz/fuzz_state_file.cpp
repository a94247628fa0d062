// The simulated register's state file, which anyone may edit or a crash may cut short: any bytes are
// either read as a state or refused with an error the loader turns into a notice, never a crash, a hang
// or a leak. A state that was read writes back to the same state.

#include "emulator/StateJson.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DeviceState state;
    try {
        state = StateFromJson(nlohmann::json::parse(Bytes(data, size)));
    } catch (const std::exception&) {
        return 0; // refused: the loader moves such a file aside
    }
    const nlohmann::json written = StateToJson(state);
    FuzzCheck(StateFromJson(nlohmann::json::parse(written.dump(2))) == state,
              "a state read from a file does not survive writing and reading again");
    return 0;
}
