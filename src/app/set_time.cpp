/*
 * Sends the workstation's local time to a bound device that confirms its identity, as one
 * TimeSynchronization. The time comes from ctx.time_clock when one is set, otherwise from the
 * system clock.
 */
#include "app/set_time.h"

#include "app/device_identity.h"

#include "bacnet/address_cache.h"
#include "bacnet/client_services.h"
#include "app/command.h"

namespace tw::app {

void SetTimeClock(Command& ctx, bacnet::LocalClockFn clock) { ctx.time_clock = clock; }

bool SetDeviceTime(Command& ctx, uint32_t device_instance) {
    uint32_t max_apdu = 0;
    bacnet::BacAddress dest;
    if (!bacnet::BindRequest(device_instance, &max_apdu, &dest)) return false;
    if (!ConfirmDeviceIdentity(ctx, device_instance, dest, max_apdu)) return false;
    bacnet::LocalClockReading now = ctx.time_clock != nullptr ? ctx.time_clock() : bacnet::ReadSystemClock();
    // An invalid clock reading returns false without sending and without setting CommandError.
    if (!now.valid) return false;
    now.time.hundredths = 0;
    bacnet::SendTimeSynchronization(dest, now.date, now.time);
    return true;
}

}  // namespace tw::app
