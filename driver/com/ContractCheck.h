#pragma once
// The control's members against the contract, checked by what the program uses. Writing another
// property of a fiscal device by mistake is the worst thing the program could do, so a property whose
// dispatch identifier carries another name, or whose name has another identifier, refuses the whole
// control at creation where its type information shows it. A member the control lacks (an older build of
// the driver) is an error only when a page uses it, naming it. Without type information each property's
// identifier is asked of the control by name at its first use; methods are always found by name there.

#include <oaidl.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

class ContractMembers {
public:
    // Reads the control's type information, if it offers any. Raises EOleException naming the first
    // property of the contract that the control numbers differently, and the ProgID.
    ContractMembers(IDispatch& control, const std::u16string& progId);

    // Before each use of a property: raises EOleException naming a property of the contract that the
    // control lacks or numbers differently. Identifiers outside the contract pass unchecked.
    void CheckProperty(int32_t dispId);

    // The control's identifier for a method, asked once per name; raises EOleException naming a method the
    // control lacks.
    DISPID MethodId(std::string_view name);

private:
    [[noreturn]] void Refuse(const std::u16string& member, const std::u16string& difference) const;

    IDispatch& FControl;
    std::u16string FProgId;
    bool FTypeInfoChecked = false;
    std::set<int32_t> FMissing; // properties the type information lacks
    std::set<int32_t> FChecked; // properties asked by name and found where the contract has them
    std::map<std::string, DISPID, std::less<>> FMethodIds;
};
