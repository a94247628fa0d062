#include "driver/com/ComDispatch.h"

#include "driver/com/CallLocale.h"
#include "driver/com/ComError.h"
#include "driver/com/ComPtr.h"
#include "driver/com/ComVariant.h"
#include "driver/com/ContractCheck.h"
#include "driver/com/ControlHost.h"
#include "driver/com/OleApartment.h"

#include "platform/runtime/SysUtils.h"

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
    ComDispatch(const std::u16string& progId, const std::u16string& licenceKey, OwnerWindowSource ownerWindow)
        : FControl(progId, licenceKey, std::move(ownerWindow)), FMembers(*FControl.Dispatch(), progId) {}

    OleVariant GetProperty(int32_t dispId) override {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        ScopedVariant result;
        const std::u16string name = MemberName(dispId);
        FMembers.CheckProperty(dispId);
        const LCID locale = CallLocale();
        Invoke(dispId, DISPATCH_PROPERTYGET, none, result.Get(), name, locale);
        PropertyKind kind = PropertyKind::Var;
        PropertyKindOf(dispId, kind);
        return FromVariantAs(result.Value(), kind, name, locale);
    }

    void SetProperty(int32_t dispId, const OleVariant& value) override {
        ScopedVariant argument;
        ToVariant(value, *argument.Get());
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{argument.Get(), &named, 1, 1};
        FMembers.CheckProperty(dispId);
        Invoke(dispId, DISPATCH_PROPERTYPUT, params, nullptr, MemberName(dispId), CallLocale());
    }

    int32_t CallMethod(std::string_view name) override {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        ScopedVariant result;
        const std::u16string member = Ascii(name);
        const DISPID id = FMembers.MethodId(name);
        const LCID locale = CallLocale();
        Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, none, result.Get(), member, locale);
        return ResultCodeOf(result.Value(), member, locale);
    }

private:
    void Invoke(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result, const std::u16string& member,
                LCID locale) {
        ScopedExcepInfo info;
        UINT argumentError = 0;
        // An error object left by an earlier failure must not be taken for this call's.
        SetErrorInfo(0, nullptr);
        const HRESULT code =
            Control().Invoke(id, IID_NULL, locale, flags, &params, result, info.Get(), &argumentError);
        if (FAILED(code)) {
            // The call's error object is taken off the thread before the control is asked anything else:
            // deciding whether to trust it means asking the control, which may replace it meanwhile.
            ComPtr<IErrorInfo> errorObject;
            if (GetErrorInfo(0, reinterpret_cast<IErrorInfo**>(errorObject.PutVoid())) != S_OK)
                errorObject.Reset();
            RaiseInvokeError(code, info.Info(), errorObject.Get(), member, Control());
        }
    }

    IDispatch& Control() { return *FControl.Dispatch(); }

    // Declared first: the apartment must be there before the control is made and after it is released.
    OleApartment FApartment;
    ControlHost FControl;
    ContractMembers FMembers;
};

} // namespace

std::unique_ptr<IQuorvelDispatch> CreateComDispatch(const std::u16string& progId,
                                                    const std::u16string& licenceKey,
                                                    OwnerWindowSource ownerWindow) {
    return std::make_unique<ComDispatch>(progId, licenceKey, std::move(ownerWindow));
}
