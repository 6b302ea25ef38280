/*
 * Starts the stack in a fixed order: local device, handlers, the address cache reloaded from its
 * file, environment check, then datalink.
 */
#include "app/startup.h"

#include <string>

#include "app/device_discovery.h"
#include "app/outcome_hooks.h"
#include "bacnet/address_cache.h"
#include "bacnet/client_services.h"
#include "bacnet/datalink.h"
#include "bacnet/environment_check.h"
#include "bacnet/handler_tables.h"
#include "bacnet/local_device.h"
#include "bacnet/stack_state.h"

namespace tw::app {

bool StartStack(DialogView& view) {
    bacnet::SetLocalDeviceInstance(bacnet::kLocalDeviceInstance);
    bacnet::BumpDatabaseRevision();
    RegisterHandlers();
    bacnet::ClearAddressCache();
    bacnet::LoadAddressCacheFile();
    char why[160];
    // CheckEnvironment fills `why`, which is shown after "Error: ".
    if (!bacnet::CheckEnvironment(why, sizeof why)) {
        view.ShowStatus(std::string("Error: ") + why);
        return false;
    }
    if (!bacnet::ReadEnvironment()) {
        const char* problem = bacnet::DatalinkStartupProblem();
        // ": " and the problem text are added only when DatalinkStartupProblem returns a non-empty
        // text.
        view.ShowStatus(std::string("Error: Unable to start the BACnet/IP datalink") + (problem[0] ? ": " : "") +
                        problem);
        return false;
    }
    view.ShowStatus("BACnet stack running...");
    // I-Am handling is installed only after both checks pass.
    bacnet::g_stack.handlers.UnconfirmedServiceTable[bacnet::kServiceIAm] = HandleIAm;
    return true;
}

}  // namespace tw::app
