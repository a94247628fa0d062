#pragma once
// Owners for the COM resources the adapter handles, so that every interface, VARIANT and BSTR is
// released on every path, the error paths included.

#include <oaidl.h>
#include <objbase.h>

#include <utility>

// One reference to an interface, released when the owner goes.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : FPointer(std::exchange(other.FPointer, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            FPointer = std::exchange(other.FPointer, nullptr);
        }
        return *this;
    }

    T* operator->() const { return FPointer; }
    T* Get() const { return FPointer; }
    explicit operator bool() const { return FPointer != nullptr; }
    // For the out parameter of a call that hands over a reference; any reference held is released first.
    void** PutVoid() {
        Reset();
        return reinterpret_cast<void**>(&FPointer);
    }
    void Reset() {
        if (FPointer)
            std::exchange(FPointer, nullptr)->Release();
    }

private:
    T* FPointer = nullptr;
};

// A VARIANT that is cleared (its BSTR freed, its interface released) when the owner goes.
class ScopedVariant {
public:
    ScopedVariant() { VariantInit(&FValue); }
    ~ScopedVariant() { VariantClear(&FValue); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;

    VARIANT* Get() { return &FValue; }
    const VARIANT& Value() const { return FValue; }

private:
    VARIANT FValue;
};

// The three texts an automation error hands back, freed when the owner goes.
class ScopedExcepInfo {
public:
    ScopedExcepInfo() : FInfo{} {}
    ~ScopedExcepInfo() {
        SysFreeString(FInfo.bstrSource);
        SysFreeString(FInfo.bstrDescription);
        SysFreeString(FInfo.bstrHelpFile);
    }
    ScopedExcepInfo(const ScopedExcepInfo&) = delete;
    ScopedExcepInfo& operator=(const ScopedExcepInfo&) = delete;

    EXCEPINFO* Get() { return &FInfo; }
    EXCEPINFO& Info() { return FInfo; }

private:
    EXCEPINFO FInfo;
};
