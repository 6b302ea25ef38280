// Reading and writing the properties of the simulated controller's objects
// (its Device object and its Trend Logs), shared by ReadProperty,
// ReadPropertyMultiple and WriteProperty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/client_services.h"

namespace tw::sim {

constexpr uint32_t kObjectDevice = bacnet::kObjectTypeDevice;
constexpr uint32_t kObjectTrendLog = bacnet::kObjectTypeTrendLog;

// Property identifiers with a meaning of their own in requests.
constexpr uint32_t kPropertyAll = 8;
constexpr uint32_t kPropertyOptional = 80;
constexpr uint32_t kPropertyRequired = 105;
constexpr uint32_t kPropertyObjectIdentifier = 75;
constexpr uint32_t kPropertyObjectList = 76;
constexpr uint32_t kPropertyObjectName = 77;
constexpr uint32_t kPropertyObjectType = 79;

// Error classes and codes, Reject and Abort reasons this controller answers with.
enum : uint32_t {
    kClassObject = 1,
    kClassProperty = 2,
    kClassServices = 5,
    kCodeInvalidDataType = 9,
    kCodeServiceRequestDenied = 29,
    kCodeUnknownObject = 31,
    kCodeUnknownProperty = 32,
    kCodeValueOutOfRange = 37,
    kCodeWriteAccessDenied = 40,
    kCodeInvalidArrayIndex = 42,
    kCodeOptionalFunctionalityNotSupported = 45,
    kCodePropertyIsNotAnArray = 50,
};
enum : uint8_t {
    kAbortSegmentationNotSupported = 4,
    kRejectInvalidTag = 4,
    kRejectMissingRequiredParameter = 5,
    kRejectTooManyArguments = 7,
    kRejectUnrecognizedService = 9,
};

enum class ReadStatus : uint8_t { kValue, kError, kAbort };

// One property read: its encoded value (`length` octets written to the
// caller's area), or an Error (class and code), or an Abort (reason).
struct ReadResult {
    ReadStatus status = ReadStatus::kValue;
    size_t length = 0;
    uint32_t error_class = 0;
    uint32_t error_code = 0;
    uint8_t abort_reason = 0;
};

ReadResult ReadValue(size_t length);
ReadResult ReadError(uint32_t error_class, uint32_t error_code);
ReadResult ReadAbort(uint8_t reason);

// The object, if this controller has it. A Device identifier with the
// wildcard instance names the own device: `instance` is changed to it.
bool ObjectExists(uint32_t object_type, uint32_t* instance);

// The value of one property of an object (`array_index` 0xFFFFFFFF for the
// whole property), encoded into `out` (room for `cap` octets). An unknown
// object is an Error object / unknown-object.
ReadResult ReadObjectProperty(uint32_t object_type, uint32_t instance, uint32_t property, uint32_t array_index,
                              uint8_t* out, size_t cap);

// The properties that "all" lists for an object, in order; at most `cap`.
size_t ObjectPropertyList(uint32_t object_type, uint32_t instance, uint32_t* out, size_t cap);

// Checks and stores a written value (the octets between the opening and
// closing tag 3). False with the Error class and code to answer.
bool WriteObjectProperty(uint32_t object_type, uint32_t instance, uint32_t property, uint32_t array_index,
                         const uint8_t* values, size_t length, uint32_t* error_class, uint32_t* error_code);

}  // namespace tw::sim
