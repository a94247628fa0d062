#include "driver/com/ContractCheck.h"

#include "driver/QuorvelLib_TLB.h"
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

std::u16string Ascii(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The name the type information gives a member, or empty when it has none.
std::u16string NameIn(ITypeInfo& info, MEMBERID id) {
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
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
        if (lower(left[i]) != lower(right[i]))
            return false;
    }
    return true;
}

} // namespace

void CheckContract(IDispatch& control, const std::u16string& progId) {
    UINT count = 0;
    if (FAILED(control.GetTypeInfoCount(&count)) || count == 0)
        return;
    ComPtr<ITypeInfo> info;
    if (FAILED(control.GetTypeInfo(0, LOCALE_USER_DEFAULT, reinterpret_cast<ITypeInfo**>(info.PutVoid()))) ||
        !info)
        return;
    for (const ContractProperty& property : kContract) {
        const std::u16string expected = Ascii(property.name);
        const std::u16string found = NameIn(*info.Get(), property.dispId);
        if (SameIgnoringCase(found, expected))
            continue;
        const std::u16string what = u"свойство " + expected + u" (номер " + IntToStr(property.dispId) + u")";
        throw EOleException(u"Драйвер " + progId + u" не совпадает с ожидаемым: " + what +
                            (found.empty() ? u" в нём отсутствует" : u" в нём называется " + found));
    }
}
