/*
 * Expands the contract's lists into lookup tables and implements the guard that the wrapper puts
 * around a call. The lookups scan the tables, while the guard combines a busy flag in the wrapper
 * with one observer pointer shared by all wrappers.
 */
#include "driver/QuorvelLib_TLB.h"

#include "platform/runtime/Exception.h"

namespace {

struct PropertyEntry {
    int32_t dispId;
    const char* name;
    PropertyKind kind;
};

constexpr PropertyEntry kProperties[] = {
#define QUORVEL_ENTRY(Name, Id, Kind) {Id, #Name, PropertyKind::Kind},
    QUORVEL_PROPERTIES(QUORVEL_ENTRY)
#undef QUORVEL_ENTRY
};

constexpr std::string_view kMethods[] = {
#define QUORVEL_NAME(Name) #Name,
    QUORVEL_METHODS(QUORVEL_NAME)
#undef QUORVEL_NAME
};

DriverCallObserver* gCallObserver = nullptr;

const PropertyEntry* Find(int32_t dispId) {
    for (const auto& entry : kProperties)
        if (entry.dispId == dispId)
            return &entry;
    return nullptr;
}

} // namespace

const char* PropertyName(int32_t dispId) {
    const PropertyEntry* entry = Find(dispId);
    return entry ? entry->name : nullptr;
}

// For an unknown identifier the caller's kind is left unchanged, so test the result first.
bool PropertyKindOf(int32_t dispId, PropertyKind& kind) {
    const PropertyEntry* entry = Find(dispId);
    if (entry)
        kind = entry->kind;
    return entry != nullptr;
}

bool IsContractMethod(std::string_view name) {
    for (auto method : kMethods)
        if (method == name)
            return true;
    return false;
}

void SetDriverCallObserver(DriverCallObserver* observer) {
    gCallObserver = observer;
}

TQuorvel::TQuorvel(std::unique_ptr<IQuorvelDispatch> backend) : FBackend(std::move(backend)) {}

// The refusal comes before the flag is set. A constructor that throws gets no destructor call, so
// the outer call's flag stays set and the observer hears nothing of the refused one.
TQuorvel::CallScope::CallScope(TQuorvel& driver) : FDriver(driver) {
    if (FDriver.FBusy)
        throw Exception(u"Драйвер ККТ ещё выполняет предыдущую команду: дождитесь её завершения и повторите");
    FDriver.FBusy = true;
    if (gCallObserver)
        gCallObserver->CallStarted();
}

TQuorvel::CallScope::~CallScope() {
    FDriver.FBusy = false;
    if (gCallObserver)
        gCallObserver->CallFinished();
}
