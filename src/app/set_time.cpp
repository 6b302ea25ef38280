#include "app/set_time.h"

#include "app/device_identity.h"

#include "bacnet/address_cache.h"
#include "bacnet/client_services.h"

namespace tw::app {

namespace {
bacnet::LocalClockFn time_clock = nullptr;
}

void SetTimeClock(bacnet::LocalClockFn clock) { time_clock = clock; }

bool SetDeviceTime(uint32_t device_instance) {
    uint32_t max_apdu = 0;
    bacnet::BacAddress dest;
    if (!bacnet::BindRequest(device_instance, &max_apdu, &dest)) return false;
    if (!ConfirmDeviceIdentity(device_instance, dest, max_apdu)) return false;
    bacnet::LocalClockReading now = time_clock != nullptr ? time_clock() : bacnet::ReadSystemClock();
    if (!now.valid) return false;
    now.time.hundredths = 0;
    bacnet::SendTimeSynchronization(dest, now.date, now.time);
    return true;
}

}  // namespace tw::app
