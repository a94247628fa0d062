#include "driver/com/OleApartment.h"

#include "driver/com/ComError.h"

#include <ole2.h>

OleApartment::OleApartment() {
    const HRESULT result = OleInitialize(nullptr);
    // S_FALSE: already initialised on this thread, which still counts a reference to give back.
    if (result == S_OK || result == S_FALSE) {
        FInitialised = true;
        return;
    }
    // Another apartment model on this thread: COM works there too, and only its owner may change it.
    if (result == RPC_E_CHANGED_MODE)
        return;
    RaiseComError(result);
}

OleApartment::~OleApartment() {
    if (FInitialised)
        OleUninitialize();
}
