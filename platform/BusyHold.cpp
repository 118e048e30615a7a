/*
 * Returns the backend's busy hold only on the interface thread while a backend runs.
 */
#include "platform/BusyHold.h"

#include "platform/Backend.h"
#include "platform/Kernel.h"

namespace w32 {

std::unique_ptr<IBusyHold> HoldWhileBusy()
{
    CBackend* backend = GetBackend();
    if (!backend || GetCurrentThreadId() != GetInterfaceThreadId())
        return nullptr;
    return backend->HoldWhileBusy();
}

}  // namespace w32
