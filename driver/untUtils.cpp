#include "driver/untUtils.h"

#include "driver/untDriver.h"
#include "platform/runtime/Exception.h"

namespace {

// Loaded once, before any page exists, like a string resource.
const std::u16string kBoolTexts[2] = {std::u16string(Strings::No), std::u16string(Strings::Yes)};

} // namespace

const std::u16string& BoolText(bool value) {
    return kBoolTexts[value ? 1 : 0];
}

TQuorvel& LoadedDriver() {
    if (!Driver)
        throw Exception(std::u16string(Strings::NoDriver));
    return *Driver;
}
