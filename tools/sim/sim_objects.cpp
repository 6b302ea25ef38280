// The controller's objects by type: its Device object and its Trend Logs.
#include <cstddef>

#include "bacnet/limits.h"
#include "sim_device.h"
#include "sim_property.h"
#include "sim_trend_logs.h"

namespace tw::sim {

// A successful read of `length` bytes; every other field keeps the ReadResult default, including
// its status.
ReadResult ReadValue(size_t length) {
    ReadResult r;
    r.length = length;
    return r;
}

ReadResult ReadError(uint32_t error_class, uint32_t error_code) {
    ReadResult r;
    r.status = ReadStatus::kError;
    r.error_class = error_class;
    r.error_code = error_code;
    return r;
}

ReadResult ReadAbort(uint8_t reason) {
    ReadResult r;
    r.status = ReadStatus::kAbort;
    r.abort_reason = reason;
    return r;
}

// For the Device object a wildcard instance is replaced, through the pointer, by the simulator's
// own instance before the comparison. Trend Logs exist for instances 0 to count - 1, so a count of
// 8 gives 0 to 7; every other object type never exists.
bool ObjectExists(uint32_t object_type, uint32_t* instance) {
    if (object_type == kObjectDevice) {
        if (*instance == bacnet::kWildcardInstance) *instance = g_device.instance;
        return *instance == g_device.instance;
    }
    return object_type == kObjectTrendLog && *instance < g_trend_logs.count;
}

// The instance is taken by value, so the wildcard resolution in ObjectExists stays local; the
// Device read does not need it anyway.
ReadResult ReadObjectProperty(uint32_t object_type, uint32_t instance, uint32_t property, uint32_t array_index,
                              uint8_t* out, size_t cap) {
    if (!ObjectExists(object_type, &instance)) return ReadError(kClassObject, kCodeUnknownObject);
    if (object_type == kObjectDevice) return ReadDeviceProperty(property, array_index, out, cap);
    return ReadTrendLogProperty(instance, property, array_index, out, cap);
}

// An unknown object gives an empty list (0 entries) rather than an error.
size_t ObjectPropertyList(uint32_t object_type, uint32_t instance, uint32_t* out, size_t cap) {
    if (!ObjectExists(object_type, &instance)) return 0;
    return object_type == kObjectDevice ? DevicePropertyList(out, cap) : TrendLogPropertyList(out, cap);
}

bool WriteObjectProperty(uint32_t object_type, uint32_t instance, uint32_t property, uint32_t array_index,
                         const uint8_t* values, size_t length, uint32_t* error_class, uint32_t* error_code) {
    // Unknown objects are refused before the type is looked at, with the same class and code as a
    // read.
    if (!ObjectExists(object_type, &instance)) {
        *error_class = kClassObject;
        *error_code = kCodeUnknownObject;
        return false;
    }
    if (object_type == kObjectTrendLog) {
        return WriteTrendLogProperty(instance, property, array_index, values, length, error_class, error_code);
    }
    // The Device object is configured through its blocks, not written.
    uint32_t listed[64];
    size_t count = DevicePropertyList(listed, 64);
    bool known = false;
    // Once a match is found, the `known ||` short-circuit skips the remaining comparisons.
    for (size_t i = 0; i < count; ++i) known = known || listed[i] == property;
    *error_class = kClassProperty;
    *error_code = known ? kCodeWriteAccessDenied : kCodeUnknownProperty;
    return false;
}

}  // namespace tw::sim
