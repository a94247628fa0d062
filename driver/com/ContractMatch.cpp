/*
 * Decides from type information alone whether a class can serve the program. A coclass is first
 * reduced to its default dispatch interface; the functions and variables of that interface are
 * gathered into properties keyed by dispatch identifier and a set of method names, and the
 * contract's two lists are then looked up in them. Names on both sides pass through Lower, so
 * letter case never decides a match. A description that cannot be read is skipped or gives an
 * empty name or type, so a failure here ends as a mismatch and not as an exception.
 */
#include "driver/com/ContractMatch.h"

#include "driver/QuorvelLib_TLB.h"
#include "driver/com/ComPtr.h"

#include <cwctype>
#include <map>
#include <set>
#include <string>

namespace {

struct Property {
    std::wstring name; // lower case
    VARTYPE type;
};

std::wstring Lower(const wchar_t* text, size_t length) {
    std::wstring lower(text, length);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

// The step through unsigned char keeps a char above 127 from reaching towlower as a negative
// number.
std::wstring Lower(const char* text) {
    std::wstring lower;
    for (; *text; ++text)
        lower += static_cast<wchar_t>(std::towlower(static_cast<unsigned char>(*text)));
    return lower;
}

// Gives an empty name on failure, which equals no contract name. GetDocumentation hands over the
// BSTR, so it is freed here once copied.
std::wstring MemberName(ITypeInfo& info, MEMBERID id) {
    BSTR name = nullptr;
    if (FAILED(info.GetDocumentation(id, &name, nullptr, nullptr, nullptr)) || !name)
        return {};
    std::wstring lower = Lower(name, SysStringLen(name));
    SysFreeString(name);
    return lower;
}

// The type a value is declared with, an alias or an enumeration taken to what it stands for.
VARTYPE BaseType(ITypeInfo& info, const TYPEDESC& type, int depth = 0) {
    // The depth limit ends a chain of aliases that is too long or circular; what comes back then
    // is VT_USERDEFINED, which IsOfKind accepts for no kind.
    if (type.vt != VT_USERDEFINED || depth > 8)
        return type.vt;
    ComPtr<ITypeInfo> referred;
    if (FAILED(info.GetRefTypeInfo(type.hreftype, reinterpret_cast<ITypeInfo**>(referred.PutVoid()))))
        return VT_EMPTY;
    TYPEATTR* attributes = nullptr;
    if (FAILED(referred->GetTypeAttr(&attributes)) || !attributes)
        return VT_EMPTY;
    // Records, interfaces and other user-defined types keep this value and so match nothing. An
    // enumeration counts as VT_I4 and satisfies an Int property.
    VARTYPE base = VT_USERDEFINED;
    if (attributes->typekind == TKIND_ENUM)
        base = VT_I4;
    else if (attributes->typekind == TKIND_ALIAS)
        base = BaseType(*referred.Get(), attributes->tdescAlias, depth + 1);
    // Released only after the recursion, because tdescAlias lies inside the attributes.
    referred->ReleaseTypeAttr(attributes);
    return base;
}

// Matches the declared type strictly, with no coercion: a VT_R8 or VT_VARIANT property is not an
// Int, and VT_EMPTY from a failed lookup fits no kind.
bool IsOfKind(VARTYPE type, PropertyKind kind) {
    switch (kind) {
    case PropertyKind::Int:
        return type == VT_I4 || type == VT_INT || type == VT_UI4 || type == VT_UINT || type == VT_I2 ||
               type == VT_UI2 || type == VT_I1 || type == VT_UI1;
    case PropertyKind::Str:
        return type == VT_BSTR;
    case PropertyKind::Date:
        return type == VT_DATE;
    case PropertyKind::Bool:
        return type == VT_BOOL;
    case PropertyKind::Var:
        return type == VT_VARIANT;
    }
    return false;
}

struct ContractProperty {
    int32_t dispId;
    const char* name;
    PropertyKind kind;
};
// Both tables are expanded from the contract's macro lists, so a member added there is required
// here without further edits.
constexpr ContractProperty kProperties[] = {
#define CONTRACT_PROPERTY(Name, Id, Kind) {Id, #Name, PropertyKind::Kind},
    QUORVEL_PROPERTIES(CONTRACT_PROPERTY)
#undef CONTRACT_PROPERTY
};
constexpr const char* kMethods[] = {
#define CONTRACT_METHOD(Name) #Name,
    QUORVEL_METHODS(CONTRACT_METHOD)
#undef CONTRACT_METHOD
};

} // namespace

ITypeInfo* DefaultDispatchInterface(ITypeInfo& coclass) {
    TYPEATTR* attributes = nullptr;
    if (FAILED(coclass.GetTypeAttr(&attributes)) || !attributes)
        return nullptr;
    // The needed fields are copied out first, since the attributes may not be read after
    // ReleaseTypeAttr.
    const bool isClass = attributes->typekind == TKIND_COCLASS;
    const UINT count = attributes->cImplTypes;
    coclass.ReleaseTypeAttr(attributes);
    if (!isClass)
        return nullptr;
    // The one flagged default; a coclass that flags none has its first incoming interface as default.
    int chosen = -1;
    // With interface 0 an event source, 1 unflagged and 2 flagged default, chosen goes from -1 to
    // 1 and ends at 2. A source is passed over even when it is flagged default.
    for (UINT i = 0; i < count; ++i) {
        INT flags = 0;
        if (FAILED(coclass.GetImplTypeFlags(i, &flags)) || (flags & IMPLTYPEFLAG_FSOURCE))
            continue;
        if (flags & IMPLTYPEFLAG_FDEFAULT) {
            chosen = static_cast<int>(i);
            break;
        }
        if (chosen < 0)
            chosen = static_cast<int>(i);
    }
    HREFTYPE reference = 0;
    ComPtr<ITypeInfo> interfaceInfo;
    if (chosen < 0 || FAILED(coclass.GetRefTypeOfImplType(static_cast<UINT>(chosen), &reference)) ||
        FAILED(coclass.GetRefTypeInfo(reference, reinterpret_cast<ITypeInfo**>(interfaceInfo.PutVoid()))))
        return nullptr;
    if (FAILED(interfaceInfo->GetTypeAttr(&attributes)) || !attributes)
        return nullptr;
    const TYPEKIND kind = attributes->typekind;
    const bool dual = (attributes->wTypeFlags & TYPEFLAG_FDUAL) != 0;
    interfaceInfo->ReleaseTypeAttr(attributes);
    if (kind == TKIND_DISPATCH) {
        ITypeInfo* result = interfaceInfo.Get();
        // The ComPtr drops its own reference on return, so the caller needs one of its own; the
        // dual branch below gets its from GetRefTypeInfo. Either way the caller releases the
        // result.
        result->AddRef();
        return result;
    }
    if (kind != TKIND_INTERFACE || !dual)
        return nullptr;
    // A dual interface's dispatch view is its implemented type -1.
    ITypeInfo* dispatchView = nullptr;
    if (FAILED(interfaceInfo->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference)) ||
        FAILED(interfaceInfo->GetRefTypeInfo(reference, &dispatchView)))
        return nullptr;
    return dispatchView;
}

// Collects everything the interface declares before comparing, so the order of declaration does
// not matter. Members beyond the contract are ignored.
bool AnswersContract(ITypeInfo& info) {
    TYPEATTR* attributes = nullptr;
    if (FAILED(info.GetTypeAttr(&attributes)) || !attributes)
        return false;
    const UINT functions = attributes->cFuncs;
    const UINT variables = attributes->cVars;
    info.ReleaseTypeAttr(attributes);

    std::map<MEMBERID, Property> properties;
    std::set<std::wstring> methods;
    for (UINT i = 0; i < functions; ++i) {
        FUNCDESC* function = nullptr;
        if (FAILED(info.GetFuncDesc(i, &function)) || !function)
            continue;
        const std::wstring name = MemberName(info, function->memid);
        // The program calls its methods as a method or a property get, so either is a method to it.
        if (function->invkind == INVOKE_FUNC || function->invkind == INVOKE_PROPERTYGET)
            methods.insert(name);
        // Only a getter without parameters describes a plain property, and its return type is the
        // property's type. A property that can only be written, or one that takes an index, is
        // therefore not found.
        if (function->invkind == INVOKE_PROPERTYGET && function->cParams == 0)
            properties[function->memid] = {name, BaseType(info, function->elemdescFunc.tdesc)};
        info.ReleaseFuncDesc(function);
    }
    // A dispatch interface may declare its properties as variables instead of getter functions, so
    // both forms feed the same map.
    for (UINT i = 0; i < variables; ++i) {
        VARDESC* variable = nullptr;
        if (FAILED(info.GetVarDesc(i, &variable)) || !variable)
            continue;
        if (variable->varkind == VAR_DISPATCH)
            properties[variable->memid] = {MemberName(info, variable->memid),
                                           BaseType(info, variable->elemdescVar.tdesc)};
        info.ReleaseVarDesc(variable);
    }

    // Looked up by identifier and then compared by name, so a property with the right name under
    // another identifier fails, as does another property under the expected identifier.
    for (const ContractProperty& property : kProperties) {
        const auto found = properties.find(property.dispId);
        if (found == properties.end() || found->second.name != Lower(property.name) ||
            !IsOfKind(found->second.type, property.kind))
            return false;
    }
    // Methods are matched by name alone; their identifiers, parameters and return types are not
    // compared.
    for (const char* method : kMethods)
        if (!methods.count(Lower(method)))
            return false;
    return true;
}
