// Get Info: seven properties of the selected controller's Device object,
// read one after the other and shown as lines in the Device Info box.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/dialog_view.h"
#include "bacnet/bac_address.h"
#include "bacnet/read_access.h"

namespace tw::command {
struct CommandState;
}

namespace tw::app {

constexpr size_t kPropertyValueTextSize = 1476;

// What one Get Info holds between its reads.
struct DeviceInfoState {
    // Text of the last formatted property value; kept when a property is
    // not one FormatPropertyValue knows.
    char PropertyValueText[kPropertyValueTextSize] = {};
};

// Handler of the Get Info button, for the selected device instance.
void GetDeviceInfo(command::CommandState& ctx, DialogView& view, uint32_t device_instance);

// Reads one property of the device's Device object into
// info.PropertyValueText. True on success.
bool ReadDeviceProperty(command::CommandState& ctx, const bacnet::BacAddress& dest, uint32_t device_instance,
                        uint16_t max_apdu, uint32_t property, DeviceInfoState& info);

// Formats the reference's first value into info.PropertyValueText; true for
// the properties it knows. Frees the reference's value list in every case.
bool FormatPropertyValue(bacnet::PropertyReference* reference, DeviceInfoState& info);

}  // namespace tw::app
