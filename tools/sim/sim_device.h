// The simulated controller's Device object: its identity, its clock and the
// values of its properties.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bacnet_types.h"
#include "sim_options.h"
#include "sim_property.h"

namespace tw::sim {

constexpr uint16_t kVendorIdentifier = 935;
constexpr uint32_t kMaxApduAccepted = 1476;
constexpr uint8_t kNoSegmentation = 3;

struct DeviceState {
    uint32_t instance = 0;
    char name[kNameCap] = {};        // object-name
    command::ControllerModel model = command::kQtr5100;
    uint32_t trend_log_count = 0;    // Trend Log objects 0 .. count-1
    int64_t clock_offset_s = 0;      // set by TimeSynchronization: the device clock minus the host clock
    uint32_t database_revision = 0;  // raised by every stored write
    Faults faults;
};

extern DeviceState g_device;

// Sets up the device of this process; the name defaults to "QTR-5100 <instance>".
void InitDevice(uint32_t instance, const char* name, command::ControllerModel model, uint32_t trend_log_count,
                const Faults& faults);

// The device clock: the host's local time moved by the last TimeSynchronization.
// False when the clock cannot be read.
bool DeviceNow(bacnet::BacDate* date, bacnet::BacTime* time);
// Sets the device clock; a date or time with unspecified fields is ignored.
void SetDeviceClock(const bacnet::BacDate& date, const bacnet::BacTime& time);

ReadResult ReadDeviceProperty(uint32_t property, uint32_t array_index, uint8_t* out, size_t cap);
size_t DevicePropertyList(uint32_t* out, size_t cap);

}  // namespace tw::sim
