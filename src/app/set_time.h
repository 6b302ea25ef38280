// Set Time: the workstation's local time to the selected controller, as one
// unconfirmed TimeSynchronization request.
#pragma once

#include <cstdint>

#include "bacnet/local_device.h"

namespace tw::app {

struct Command;

// The clock Set Time reads; a test may replace it (nullptr: system clock).
void SetTimeClock(Command& ctx, bacnet::LocalClockFn clock);

// Returns false when the device is not bound (nothing is sent), or when the
// device at its address is not that device (the command fails with its text;
// nothing more is sent).
bool SetDeviceTime(Command& ctx, uint32_t device_instance);

}  // namespace tw::app
