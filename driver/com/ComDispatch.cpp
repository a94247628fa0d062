#include "driver/com/ComDispatch.h"

#include "driver/com/ClassBitness.h"
#include "driver/com/ComError.h"
#include "driver/com/ComPtr.h"
#include "driver/com/ComVariant.h"
#include "driver/com/OleApartment.h"

#include <map>
#include <string>

namespace {

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

class ComDispatch : public IQuorvelDispatch {
public:
    explicit ComDispatch(const std::u16string& progId) { CreateControl(progId); }

    OleVariant GetProperty(int32_t dispId) override {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        ScopedVariant result;
        Invoke(dispId, DISPATCH_PROPERTYGET, none, result.Get());
        return FromVariant(result.Value());
    }

    void SetProperty(int32_t dispId, const OleVariant& value) override {
        ScopedVariant argument;
        ToVariant(value, *argument.Get());
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{argument.Get(), &named, 1, 1};
        Invoke(dispId, DISPATCH_PROPERTYPUT, params, nullptr);
    }

    int32_t CallMethod(std::string_view name) override {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        ScopedVariant result;
        Invoke(IdOfName(name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, none, result.Get());
        return FromVariant(result.Value()).AsInteger();
    }

private:
    void CreateControl(const std::u16string& progId) {
        CLSID classId{};
        HRESULT result = CLSIDFromProgID(Wide(progId), &classId);
        if (FAILED(result))
            RaiseCreationError(progId, result);
        result = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, FDispatch.PutVoid());
        if (FAILED(result))
            RaiseCreationError(progId, result);
    }

    // The dispatch identifier of a method, asked of the control once per name.
    DISPID IdOfName(std::string_view name) {
        const std::string key(name);
        const auto known = FMethodIds.find(key);
        if (known != FMethodIds.end())
            return known->second;
        std::wstring wide(key.begin(), key.end()); // method names are ASCII
        LPOLESTR names[] = {wide.data()};
        DISPID id = DISPID_UNKNOWN;
        const HRESULT result = FDispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(result))
            RaiseComError(result);
        FMethodIds.emplace(key, id);
        return id;
    }

    void Invoke(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result) {
        ScopedExcepInfo info;
        UINT argumentError = 0;
        const HRESULT code = FDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                                               info.Get(), &argumentError);
        if (FAILED(code))
            RaiseInvokeError(code, info.Info());
    }

    // Declared first: the apartment must be there before the control is made and after it is released.
    OleApartment FApartment;
    ComPtr<IDispatch> FDispatch;
    std::map<std::string, DISPID> FMethodIds;
};

} // namespace

std::unique_ptr<IQuorvelDispatch> CreateComDispatch(const std::u16string& progId) {
    return std::make_unique<ComDispatch>(progId);
}
