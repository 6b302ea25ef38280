// Inside the local device: the object-type table and the Device object's
// property reader, shared by the ReadProperty service and the set-up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bacnet_types.h"
#include "bacnet/local_device.h"

namespace tw::bacnet {

// Error classes and codes the ReadProperty service answers with.
enum : uint32_t {
    kErrorClassObject = 1,
    kErrorClassProperty = 2,
    kErrorClassServices = 5,
    kErrorUnknownObject = 31,
    kErrorUnknownProperty = 32,
    kErrorInvalidArrayIndex = 42,
    kErrorPropertyIsNotAnArray = 50,
    kErrorAbortSegmentationNotSupported = 54,
};

// A property reader's result: the value length, or one of these with the
// error class and code filled in.
constexpr int kPropertyError = -1;  // answered with Error
constexpr int kPropertyAbort = -2;  // answered with Abort; the code names the reason

struct PropertyReadError {
    uint32_t error_class = 0;
    uint32_t error_code = 0;
};

// One record per object type this node holds; a record whose object type is
// 1024 or more ends the table.
struct ObjectTypeHandlers {
    uint32_t object_type;
    void (*init)();                                 // may be null
    uint32_t (*count)();                            // objects of this type
    uint32_t (*index_to_instance)(uint32_t index);  // index 0 .. count-1
    bool (*valid_instance)(uint32_t instance);
    bool (*object_name)(uint32_t instance, CharString* name);
    int (*read_property)(uint32_t instance, uint32_t property, uint32_t array_index, uint8_t* out, size_t cap,
                         PropertyReadError* error);
    // Property identifiers, each list ended by -1.
    void (*property_lists)(const int32_t** required, const int32_t** optional, const int32_t** proprietary);
};

constexpr uint32_t kObjectTypeTableEnd = 1024;

// Reject and Abort reasons that belong to the reject-* and abort-* error
// codes; 0 (other) for any other code.
uint8_t AbortReasonFor(uint32_t error_code);

// The current table's record for `object_type`, or nullptr.
const ObjectTypeHandlers* FindObjectType(uint32_t object_type);

// Reads the clock (the test's or the system's) into the device's snapshot;
// an unreadable clock leaves every date and time field unspecified (255).
LocalClockReading TakeClockSnapshot();

// The Device object's handlers (local_device_properties.cpp).
uint32_t DeviceCount();
uint32_t DeviceIndexToInstance(uint32_t index);
bool DeviceValidInstance(uint32_t instance);
bool DeviceObjectName(uint32_t instance, CharString* name);
int DeviceReadProperty(uint32_t instance, uint32_t property, uint32_t array_index, uint8_t* out, size_t cap,
                       PropertyReadError* error);
void DevicePropertyLists(const int32_t** required, const int32_t** optional, const int32_t** proprietary);

}  // namespace tw::bacnet
