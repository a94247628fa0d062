#pragma once
// VARIANT <-> OleVariant without loss: UTF-16 text unchanged (its length from the BSTR, never from a
// terminating zero), Booleans as VARIANT_BOOL with true as -1 and any non-zero bits read as true, dates
// as OLE dates. Text is read in the locale the call was made in (CallLocale), the one the control was told
// and wrote its text in.

#include "driver/OleVariant.h"
#include "driver/QuorvelLib_TLB.h"
#include "driver/com/CallLocale.h"

#include <oaidl.h>

// Fills an empty VARIANT; the caller owns what it then holds. Raises EOleException when the text cannot
// be allocated.
void ToVariant(const OleVariant& value, VARIANT& out);

// Reads any VARIANT a control may answer with. Small and unsigned integers become 32-bit integers
// (VT_UI4 keeps its bits), other numbers are coerced to a 32-bit integer, VT_NULL reads as empty, and
// anything else is coerced to text; a coercion that fails, or a null reference, raises EOleException with
// the system's text.
OleVariant FromVariant(const VARIANT& value, LCID locale = CallLocale());

// Reads what a control answered for a property of the contract as the property's kind, with the
// system's coercion in the call's locale: a date keeps its time of day from VT_DATE, VT_R8, VT_R4 or text;
// an integer from any number in [-2^31, 2^32) keeps its 32 bits (above 2^31-1 as the unsigned reading),
// and from text only a whole number ("3,5" is no integer where the comma is the decimal point);
// Booleans and texts likewise; a reference is followed. A value that does not fit the kind, or a null
// reference, raises EOleException "<system's text>: <property>". Empty and VT_NULL read as empty.
OleVariant FromVariantAs(const VARIANT& value, PropertyKind kind, const std::u16string& property,
                         LCID locale = CallLocale());

// Reads a method's answer as its result code: a number, or a reference to one. Anything else — nothing
// (VT_EMPTY), VT_NULL, text, a Boolean — raises EOleException "Метод <method> не вернул код результата",
// never a code, since 0 would read as success.
int32_t ResultCodeOf(const VARIANT& value, const std::u16string& method, LCID locale = CallLocale());
