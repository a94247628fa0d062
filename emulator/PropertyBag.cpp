/*
 * Keeps property values by dispatch number and holds each to the kind that PropertyKindOf gives
 * for it. Get and Put both look the kind up first, so an unknown number raises EOleException
 * instead of being stored or read as empty.
 */
#include "emulator/PropertyBag.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextCodec.h"

namespace {

PropertyKind KindOrThrow(int32_t dispId) {
    PropertyKind kind{};
    if (!PropertyKindOf(dispId, kind))
        throw EOleException(u"Неизвестный идентификатор свойства: " + IntToStr(dispId));
    return kind;
}

// Kinds must match exactly, with no conversion: an Integer is refused for a Date or Bool property.
// Var takes whatever comes.
bool Fits(PropertyKind kind, OleVariant::Kind valueKind) {
    switch (kind) {
    case PropertyKind::Int:
        return valueKind == OleVariant::Kind::Integer;
    case PropertyKind::Str:
        return valueKind == OleVariant::Kind::String;
    case PropertyKind::Date:
        return valueKind == OleVariant::Kind::Date;
    case PropertyKind::Bool:
        return valueKind == OleVariant::Kind::Boolean;
    case PropertyKind::Var:
        return true;
    }
    // Reached only when kind holds a value outside the enumeration.
    return false;
}

// A property never set reads as the empty value of its kind, as a freshly created control's do.
OleVariant DefaultOf(PropertyKind kind) {
    switch (kind) {
    case PropertyKind::Int:
        return OleVariant(0);
    case PropertyKind::Str:
        return OleVariant(std::u16string());
    case PropertyKind::Date:
        return OleVariant::Date(0.0);
    case PropertyKind::Bool:
        return OleVariant::Boolean(false);
    case PropertyKind::Var:
        return OleVariant();
    }
    return OleVariant();
}

} // namespace

OleVariant PropertyBag::Get(int32_t dispId) const {
    const PropertyKind kind = KindOrThrow(dispId);
    // Looking up with find leaves the map as it is, so reading an unset property adds no entry.
    const auto found = FValues.find(dispId);
    return found != FValues.end() ? found->second : DefaultOf(kind);
}

void PropertyBag::Put(int32_t dispId, const OleVariant& value) {
    const PropertyKind kind = KindOrThrow(dispId);
    // The check comes before the store, so a refused value leaves the earlier one in place.
    if (!Fits(kind, value.GetKind()))
        throw EOleException(u"Несоответствие типа: свойство " + FromUtf8(PropertyName(dispId)) +
                            u" не принимает значение типа " + KindName(value.GetKind()));
    FValues[dispId] = value;
}
