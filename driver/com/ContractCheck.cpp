/*
 * Compares a control's property numbers and names with the contract, so that a mismatch surfaces
 * as an exception before the property is used. When type information is available, the constructor
 * compares the whole contract at once and remembers the absent members, and CheckProperty then
 * relies on that set. Otherwise CheckProperty asks the control by name and remembers what matched.
 * MethodId looks names up the same way on either path and caches the answers. Mismatches are
 * raised through Refuse, other failures of these later lookups through RaiseComError.
 */
#include "driver/com/ContractCheck.h"

#include "driver/QuorvelLib_TLB.h"
#include "driver/com/CallLocale.h"
#include "driver/com/ComError.h"
#include "driver/com/ComPtr.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Every property of the contract, in the contract's order.
struct ContractProperty {
    int32_t dispId;
    const char* name;
};
constexpr ContractProperty kContract[] = {
#define CONTRACT_PROPERTY(Name, Id, Kind) {Id, #Name},
    QUORVEL_PROPERTIES(CONTRACT_PROPERTY)
#undef CONTRACT_PROPERTY
};

// Widens byte by byte, which is right only for ASCII text.
std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// The name the type information gives a member, or empty when it has none.
std::u16string NameIn(ITypeInfo& info, MEMBERID id) {
    // Starts as null so that the failure path can free it unconditionally: SysFreeString accepts
    // null.
    BSTR name = nullptr;
    UINT count = 0;
    if (FAILED(info.GetNames(id, &name, 1, &count)) || count == 0) {
        SysFreeString(name);
        return {};
    }
    std::u16string text(reinterpret_cast<const char16_t*>(name), SysStringLen(name));
    SysFreeString(name);
    return text;
}

bool SameIgnoringCase(const std::u16string& left, const std::u16string& right) {
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i) {
        // Folds A to Z only; any other character must match exactly.
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
        if (lower(left[i]) != lower(right[i]))
            return false;
    }
    return true;
}

std::u16string PropertyText(int32_t dispId, const char* name) {
    return u"свойство " + Ascii(name) + u" (номер " + IntToStr(dispId) + u")";
}

} // namespace

ContractMembers::ContractMembers(IDispatch& control, const std::u16string& progId)
    : FControl(control), FProgId(progId) {
    UINT count = 0;
    if (FAILED(control.GetTypeInfoCount(&count)) || count == 0)
        return;
    ComPtr<ITypeInfo> info;
    if (FAILED(control.GetTypeInfo(0, CallLocale(), reinterpret_cast<ITypeInfo**>(info.PutVoid()))) || !info)
        return;
    // The early returns above leave this false, and that is what sends CheckProperty to the lookup
    // by name.
    FTypeInfoChecked = true;
    for (const ContractProperty& property : kContract) {
        const std::u16string expected = Ascii(property.name);
        const std::u16string found = NameIn(*info.Get(), property.dispId);
        if (SameIgnoringCase(found, expected))
            continue;
        if (!found.empty())
            Refuse(PropertyText(property.dispId, property.name), u"в нём называется " + found);
        // Refuse throws, so here the number has no name in the type information. The name may
        // still exist under another number, which is a mismatch and not an absence. The copy is
        // needed because GetIDsOfNames takes non-const strings.
        std::wstring wide(expected.begin(), expected.end());
        LPOLESTR names[] = {wide.data()};
        MEMBERID elsewhere = MEMBERID_NIL;
        if (SUCCEEDED(info->GetIDsOfNames(names, 1, &elsewhere)) && elsewhere != MEMBERID_NIL)
            Refuse(PropertyText(property.dispId, property.name), u"в нём имеет номер " + IntToStr(elsewhere));
        // Only recorded: the control stays usable until CheckProperty is called for this property.
        FMissing.insert(property.dispId);
    }
}

void ContractMembers::CheckProperty(int32_t dispId) {
    const char* name = PropertyName(dispId);
    if (!name)
        return;
    if (FTypeInfoChecked) {
        if (FMissing.count(dispId))
            Refuse(PropertyText(dispId, name), u"в нём отсутствует");
        return;
    }
    if (FChecked.count(dispId))
        return;
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT result = FControl.GetIDsOfNames(IID_NULL, names, 1, CallLocale(), &id);
    // Only this code means the member is absent; other failures, such as a broken call to the
    // server, keep their own error text.
    if (result == DISP_E_UNKNOWNNAME)
        Refuse(PropertyText(dispId, name), u"в нём отсутствует");
    if (FAILED(result))
        RaiseComError(result, Ascii(name));
    if (id != dispId)
        Refuse(PropertyText(dispId, name), u"в нём имеет номер " + IntToStr(id));
    // Reached only after a match, so a property that failed is asked again at its next use.
    FChecked.insert(dispId);
}

DISPID ContractMembers::MethodId(std::string_view name) {
    // The map's std::less<> lets it search by string_view without building a std::string.
    const auto known = FMethodIds.find(name);
    if (known != FMethodIds.end())
        return known->second;
    std::wstring wide(name.begin(), name.end()); // method names are ASCII
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT result = FControl.GetIDsOfNames(IID_NULL, names, 1, CallLocale(), &id);
    if (result == DISP_E_UNKNOWNNAME)
        Refuse(u"метод " + Ascii(name), u"в нём отсутствует");
    if (FAILED(result))
        RaiseComError(result, Ascii(name));
    FMethodIds.emplace(std::string(name), id);
    return id;
}

void ContractMembers::Refuse(const std::u16string& member, const std::u16string& difference) const {
    throw EOleException(u"Драйвер " + FProgId + u" не совпадает с ожидаемым: " + member + u" " + difference);
}
