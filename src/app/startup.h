// Brings the BACnet/IP stack up in the order the dialog's initialisation
// does: local device, handlers, address cache, environment and datalink,
// then the I-Am handler.
#pragma once

#include "app/dialog_view.h"

namespace tw::app {

// False when an environment variable is out of range (the status says
// which) or the datalink cannot start; the caller ends the process with
// exit status 1. Shows "BACnet stack running..." on success.
bool StartStack(DialogView& view);

}  // namespace tw::app
