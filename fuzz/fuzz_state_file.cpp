// The simulated register's state file, which anyone may edit or a crash may cut short: any bytes are
// either read as a state or refused with a StateReadError, whose Russian text the loader turns into a
// notice; any other exception (a JSON library's own English text) escapes and is a finding, as is a
// crash, a hang or a leak. A state that was read writes back to the same state, also one read from a
// later format.

#include "emulator/StateJson.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DeviceState state;
    try {
        const nlohmann::json json = ParseStateText(Bytes(data, size));
        // A newer kktreg's file is read as far as this one understands it, and never written.
        state = StateFormatOf(json) > kStateFormat ? StateFromLaterJson(json) : StateFromJson(json);
    } catch (const StateReadError&) {
        return 0; // refused: the loader moves such a file aside, or shows a later one as the factory
    }
    const nlohmann::json written = StateToJson(state);
    FuzzCheck(StateFromJson(nlohmann::json::parse(written.dump(2))) == state,
              "a state read from a file does not survive writing and reading again");
    return 0;
}
