#include "driver/com/ComDispatch.h"

#include "driver/com/ComError.h"
#include "driver/com/ComPtr.h"
#include "driver/com/ComVariant.h"
#include "driver/com/ContractCheck.h"
#include "driver/com/ControlHost.h"
#include "driver/com/OleApartment.h"

#include "platform/runtime/SysUtils.h"

#include <map>
#include <string>

namespace {

std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// The property's name for messages, or its number when it is not one of the contract's.
std::u16string MemberName(int32_t dispId) {
    const char* name = PropertyName(dispId);
    return name ? Ascii(name) : u"DISPID " + IntToStr(dispId);
}

class ComDispatch : public IQuorvelDispatch {
public:
    ComDispatch(const std::u16string& progId, OwnerWindowSource ownerWindow)
        : FControl(progId, std::move(ownerWindow)) {
        CheckContract(*FControl.Dispatch(), progId);
    }

    OleVariant GetProperty(int32_t dispId) override {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        ScopedVariant result;
        const std::u16string name = MemberName(dispId);
        Invoke(dispId, DISPATCH_PROPERTYGET, none, result.Get(), name);
        PropertyKind kind{};
        if (PropertyKindOf(dispId, kind))
            return FromVariantAs(result.Value(), kind, name);
        return FromVariant(result.Value());
    }

    void SetProperty(int32_t dispId, const OleVariant& value) override {
        ScopedVariant argument;
        ToVariant(value, *argument.Get());
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{argument.Get(), &named, 1, 1};
        Invoke(dispId, DISPATCH_PROPERTYPUT, params, nullptr, MemberName(dispId));
    }

    int32_t CallMethod(std::string_view name) override {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        ScopedVariant result;
        const std::u16string member = Ascii(name);
        Invoke(IdOfName(name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, none, result.Get(), member);
        return FromVariantAs(result.Value(), PropertyKind::Int, member).AsInteger();
    }

private:
    // The dispatch identifier of a method, asked of the control once per name.
    DISPID IdOfName(std::string_view name) {
        const std::string key(name);
        const auto known = FMethodIds.find(key);
        if (known != FMethodIds.end())
            return known->second;
        std::wstring wide(key.begin(), key.end()); // method names are ASCII
        LPOLESTR names[] = {wide.data()};
        DISPID id = DISPID_UNKNOWN;
        const HRESULT result = Control().GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(result))
            RaiseComError(result, Ascii(name));
        FMethodIds.emplace(key, id);
        return id;
    }

    void Invoke(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result, const std::u16string& member) {
        ScopedExcepInfo info;
        UINT argumentError = 0;
        // An error object left by an earlier failure must not be taken for this call's.
        SetErrorInfo(0, nullptr);
        const HRESULT code = Control().Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                                              info.Get(), &argumentError);
        if (FAILED(code))
            RaiseInvokeError(code, info.Info(), member);
    }

    IDispatch& Control() { return *FControl.Dispatch(); }

    // Declared first: the apartment must be there before the control is made and after it is released.
    OleApartment FApartment;
    ControlHost FControl;
    std::map<std::string, DISPID> FMethodIds;
};

} // namespace

std::unique_ptr<IQuorvelDispatch> CreateComDispatch(const std::u16string& progId,
                                                    OwnerWindowSource ownerWindow) {
    return std::make_unique<ComDispatch>(progId, std::move(ownerWindow));
}
