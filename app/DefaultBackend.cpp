#include "app/DefaultBackend.h"

#if defined(KKT_DRIVER_BACKEND_COM)
#include "driver/com/ComDispatch.h"

std::unique_ptr<IQuorvelDispatch> CreateDefaultBackend() {
    return CreateComDispatch(KKT_COM_PROGID);
}
#else
#include "emulator/Emulator.h"

std::unique_ptr<IQuorvelDispatch> CreateDefaultBackend() {
    return CreateEmulator();
}
#endif
