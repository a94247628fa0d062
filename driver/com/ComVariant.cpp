/*
 * Converts values both ways between automation VARIANTs and the program's OleVariant. ToVariant
 * builds the argument of a property write, FromVariantAs reads a property as its declared kind,
 * and ResultCodeOf reads a method's return value as a number; the last two share IntegerOf for
 * integers. FromVariant goes by the VARIANT's own type instead. References are followed before the
 * value behind them is judged, and a conversion the system refuses is raised through
 * RaiseComError.
 */
#include "driver/com/ComVariant.h"

#include "driver/com/ComError.h"
#include "driver/com/ComPtr.h"

#include "platform/runtime/Exception.h"

#include <cmath>
#include <cstdint>

// The casts between OLECHAR and char16_t below, and the lengths passed with them, hold only while
// both types have the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "OLE text is UTF-16");

namespace {

// FromVariant calls this and is called back with the converted value; the recursion ends once the
// type is one it reads directly, such as VT_I4 or VT_BSTR.
OleVariant Coerced(const VARIANT& value, VARTYPE type, LCID locale) {
    ScopedVariant target;
    const HRESULT result = VariantChangeTypeEx(target.Get(), const_cast<VARIANT*>(&value), locale, 0, type);
    if (FAILED(result))
        RaiseComError(result);
    return FromVariant(target.Value(), locale);
}

// The value a reference points to, copied; a null reference is an error of the property.
void Dereference(const VARIANT& value, VARIANT& out, const std::u16string& property) {
    if (!V_BYREF(&value))
        RaiseComError(E_POINTER, property);
    const HRESULT result = VariantCopyInd(&out, const_cast<VARIANT*>(&value));
    if (FAILED(result))
        RaiseComError(result, property);
}

// The caller owns the raw VARIANT returned: VT_I8 and VT_R8 hold nothing to free, but a VT_BSTR
// must be cleared, as FromVariantAs does.
VARIANT CoercedTo(const VARIANT& value, VARTYPE type, const std::u16string& property, LCID locale) {
    VARIANT target;
    VariantInit(&target);
    const HRESULT result = VariantChangeTypeEx(&target, const_cast<VARIANT*>(&value), locale, 0, type);
    if (FAILED(result))
        RaiseComError(result, property);
    return target;
}

// Text for an integer must be a whole number in the call's locale: the system's coercion would round
// "3,5" to 4 where the comma is the decimal point, and read it as 35 where it groups thousands.
void RefuseFractionalText(const VARIANT& value, const std::u16string& property, LCID locale) {
    if (V_VT(&value) != VT_BSTR)
        return;
    VARIANT number = CoercedTo(value, VT_R8, property, locale);
    if (std::trunc(V_R8(&number)) != V_R8(&number))
        RaiseComError(DISP_E_TYPEMISMATCH, property);
}

OleVariant IntegerOf(const VARIANT& value, const std::u16string& property, LCID locale) {
    if (V_VT(&value) == VT_I4)
        return OleVariant(static_cast<int32_t>(V_I4(&value)));
    RefuseFractionalText(value, property, locale);
    // Widened to VT_I8 first, because a coercion to VT_I4 would refuse unsigned values above
    // 2147483647.
    const VARIANT wide = CoercedTo(value, VT_I8, property, locale);
    const LONGLONG number = V_I8(&wide);
    // Document numbers and fiscal signs are unsigned 32-bit values: a control may widen them.
    if (number < INT32_MIN || number > static_cast<LONGLONG>(UINT32_MAX))
        RaiseComError(DISP_E_OVERFLOW, property);
    // The upper half of the unsigned range keeps its bits and turns negative: 4294967295 becomes
    // -1 and 3000000000 becomes -1294967296, while 4294967296 was refused above.
    return OleVariant(static_cast<int32_t>(static_cast<uint32_t>(number)));
}

// VT_BOOL, VT_DATE and VT_BSTR count as no number, although the system could coerce them to an
// integer.
bool IsNumber(VARTYPE type) {
    switch (type) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL:
        return true;
    default:
        return false;
    }
}

} // namespace

OleVariant FromVariantAs(const VARIANT& value, PropertyKind kind, const std::u16string& property,
                         LCID locale) {
    if (V_VT(&value) & VT_BYREF) {
        ScopedVariant target;
        Dereference(value, *target.Get(), property);
        return FromVariantAs(target.Value(), kind, property, locale);
    }
    // Settled before any coercion, which would turn VT_EMPTY into 0 for an Int and fail on
    // VT_NULL.
    if (V_VT(&value) == VT_EMPTY || V_VT(&value) == VT_NULL)
        return {};
    switch (kind) {
    case PropertyKind::Int:
        return IntegerOf(value, property, locale);
    case PropertyKind::Str:
        if (V_VT(&value) == VT_BSTR)
            return FromVariant(value, locale);
        break;
    case PropertyKind::Date:
        if (V_VT(&value) == VT_DATE)
            return FromVariant(value, locale);
        break;
    case PropertyKind::Bool:
        if (V_VT(&value) == VT_BOOL)
            return FromVariant(value, locale);
        break;
    case PropertyKind::Var:
        return FromVariant(value, locale);
    }
    // Indexed by the kind's number, so the order must follow PropertyKind. Int and Var have
    // already returned; a Str property that arrives as VT_I4 5 is read as the text "5".
    static constexpr VARTYPE kTypes[] = {VT_I4, VT_BSTR, VT_DATE, VT_BOOL, VT_VARIANT};
    VARIANT coerced = CoercedTo(value, kTypes[static_cast<int>(kind)], property, locale);
    const OleVariant read = FromVariant(coerced, locale);
    VariantClear(&coerced);
    return read;
}

// The target is initialised, not cleared, so it must own nothing on entry; afterwards the caller
// has to clear it.
void ToVariant(const OleVariant& value, VARIANT& out) {
    VariantInit(&out);
    switch (value.GetKind()) {
    case OleVariant::Kind::Empty:
        return;
    case OleVariant::Kind::Integer:
        V_VT(&out) = VT_I4;
        V_I4(&out) = value.AsInteger();
        return;
    case OleVariant::Kind::Boolean:
        V_VT(&out) = VT_BOOL;
        V_BOOL(&out) = value.AsBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case OleVariant::Kind::Date:
        V_VT(&out) = VT_DATE;
        V_DATE(&out) = value.AsDate();
        return;
    case OleVariant::Kind::String: {
        const std::u16string text = value.AsString();
        BSTR copy =
            SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
        if (!copy)
            RaiseComError(E_OUTOFMEMORY);
        // The type is set only once the allocation has succeeded, so after a failure the target is
        // still VT_EMPTY and can be cleared.
        V_VT(&out) = VT_BSTR;
        V_BSTR(&out) = copy;
        return;
    }
    }
}

// Stricter than reading an Int property: an empty result, a Boolean or the text "0" raises instead
// of passing for a code, and so does a null reference.
int32_t ResultCodeOf(const VARIANT& value, const std::u16string& method, LCID locale) {
    const std::u16string noCode = u"Метод " + method + u" не вернул код результата";
    if (V_VT(&value) & VT_BYREF) {
        if (!V_BYREF(&value))
            throw EOleException(noCode);
        ScopedVariant target;
        Dereference(value, *target.Get(), method);
        return ResultCodeOf(target.Value(), method, locale);
    }
    if (!IsNumber(V_VT(&value)))
        throw EOleException(noCode);
    return IntegerOf(value, method, locale).AsInteger();
}

OleVariant FromVariant(const VARIANT& value, LCID locale) {
    switch (V_VT(&value)) {
    case VT_EMPTY:
    case VT_NULL:
        return {};
    case VT_I4:
        return OleVariant(static_cast<int32_t>(V_I4(&value)));
    case VT_INT:
        return OleVariant(static_cast<int32_t>(V_INT(&value)));
    case VT_UI4:
        return OleVariant(static_cast<int32_t>(V_UI4(&value)));
    case VT_UINT:
        return OleVariant(static_cast<int32_t>(V_UINT(&value)));
    case VT_I2:
        return OleVariant(static_cast<int32_t>(V_I2(&value)));
    case VT_UI2:
        return OleVariant(static_cast<int32_t>(V_UI2(&value)));
    case VT_I1:
        return OleVariant(static_cast<int32_t>(V_I1(&value)));
    case VT_UI1:
        return OleVariant(static_cast<int32_t>(V_UI1(&value)));
    case VT_BOOL:
        return OleVariant::BooleanBits(V_BOOL(&value));
    case VT_DATE:
        return OleVariant::Date(V_DATE(&value));
    case VT_BSTR: {
        // A null BSTR is the empty text by the rules of automation.
        const BSTR text = V_BSTR(&value);
        if (!text)
            return OleVariant(std::u16string());
        return OleVariant(std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text)));
    }
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL:
    case VT_I8:
    case VT_UI8:
        // Rounded to a whole number, 3.5 giving 4, and held to the signed range: 3000000000 raises
        // here, whereas IntegerOf accepts it.
        return Coerced(value, VT_I4, locale);
    // Handled apart from the other references, since VT_VARIANT is no type to coerce to.
    case VT_BYREF | VT_VARIANT:
        if (!V_VARIANTREF(&value))
            RaiseComError(E_POINTER);
        return FromVariant(*V_VARIANTREF(&value), locale);
    default:
        // A reference to a value is read through; an object or array must make sense as text.
        if (V_VT(&value) & VT_BYREF) {
            if (!V_BYREF(&value))
                RaiseComError(E_POINTER);
            // Coercing to the type without its reference flag copies the value pointed to:
            // VT_BYREF | VT_I2 is read as a plain VT_I2.
            return Coerced(value, static_cast<VARTYPE>(V_VT(&value) & ~VT_BYREF), locale);
        }
        return Coerced(value, VT_BSTR, locale);
    }
}
