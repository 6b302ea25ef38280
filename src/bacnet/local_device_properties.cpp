// The Device object's properties as ReadProperty answers them.
#include <cstring>

#include "bacnet/address_cache.h"
#include "bacnet/client_services.h"
#include "bacnet/encoding.h"
#include "bacnet/handler_tables.h"
#include "bacnet/local_device.h"
#include "bacnet/local_device_detail.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

namespace {

// Property identifiers.
enum : uint32_t {
    // Only the identifiers this Device answers for or lists; the values match the list order below
    // only loosely, since the switch dispatches on value.
    kPropApduTimeout = 11,
    kPropApplicationSoftwareVersion = 12,
    kPropDaylightSavingsStatus = 24,
    kPropDescription = 28,
    kPropDeviceAddressBinding = 30,
    kPropFirmwareRevision = 44,
    kPropLocalDate = 56,
    kPropLocalTime = 57,
    kPropLocation = 58,
    kPropMaxApduLengthAccepted = 62,
    kPropModelName = 70,
    kPropNumberOfApduRetries = 73,
    kPropObjectIdentifier = 75,
    kPropObjectList = 76,
    kPropObjectName = 77,
    kPropObjectType = 79,
    kPropProtocolObjectTypesSupported = 96,
    kPropProtocolServicesSupported = 97,
    kPropProtocolVersion = 98,
    kPropSegmentationSupported = 107,
    kPropSystemStatus = 112,
    kPropUtcOffset = 119,
    kPropVendorIdentifier = 120,
    kPropVendorName = 121,
    kPropProtocolRevision = 139,
    kPropActiveCovSubscriptions = 152,
    kPropDatabaseRevision = 155,
};

// DevicePropertyLists hands out this list, and DeviceReadProperty uses it to decide whether a
// property is known at all; the -1 ends it for Listed.
const int32_t kRequiredProperties[] = {
    kPropObjectIdentifier,   kPropObjectName,
    kPropObjectType,         kPropSystemStatus,
    kPropVendorName,         kPropVendorIdentifier,
    kPropModelName,          kPropFirmwareRevision,
    kPropApplicationSoftwareVersion, kPropProtocolVersion,
    kPropProtocolRevision,   kPropProtocolServicesSupported,
    kPropProtocolObjectTypesSupported, kPropObjectList,
    kPropMaxApduLengthAccepted, kPropSegmentationSupported,
    kPropApduTimeout,        kPropNumberOfApduRetries,
    kPropDeviceAddressBinding, kPropDatabaseRevision,
    -1,
};
// Membership here also makes a property known. Active-cov-subscriptions is listed but still falls
// to the switch's default.
const int32_t kOptionalProperties[] = {
    kPropDescription, kPropLocalTime, kPropUtcOffset,          kPropLocalDate,
    kPropDaylightSavingsStatus,       kPropLocation,           kPropActiveCovSubscriptions,
    -1,
};
// Empty, and never consulted by DeviceReadProperty.
const int32_t kProprietaryProperties[] = {-1};

// A cheap bound on the identifiers in the two lists, checked before the lists are walked.
constexpr uint32_t kLowestProperty = 11;
constexpr uint32_t kHighestProperty = 155;
// The enumerated value written for segmentation-supported. TooLong answers an oversized value with
// Abort instead of sending segments.
constexpr uint32_t kSegmentationNone = 3;
constexpr uint32_t kProtocolVersion = 1;
constexpr uint32_t kProtocolRevision = 14;
// Sets the length of the services-supported bit string; no service bit below is 41 or more.
constexpr uint8_t kServicesSupportedBits = 41;
// Sets the length of the object-types-supported bit string; an object type of 55 or above is never
// set.
constexpr uint8_t kObjectTypesSupportedBits = 55;

// BACnetServicesSupported bit of each confirmed and unconfirmed service choice.
constexpr uint8_t kConfirmedServiceBit[kConfirmedServiceCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 35, 37, 38, 39,
};
// Indexed by unconfirmed service choice. For example, choice 0 sets bit 26 and choice 10 sets bit
// 40; the confirmed table above likewise maps choices 26 to 29 onto bits 35, 37, 38 and 39.
constexpr uint8_t kUnconfirmedServiceBit[kUnconfirmedServiceCount] = {26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 40};

// Walks until the first negative entry, so every list must end with -1 or the walk runs past it.
bool Listed(const int32_t* list, uint32_t property) {
    for (; *list >= 0; ++list) {
        if (static_cast<uint32_t>(*list) == property) return true;
    }
    return false;
}

// Fills both fields so that the service handler can build its Error reply from them.
int Fail(PropertyReadError* error, uint32_t error_class, uint32_t error_code) {
    error->error_class = error_class;
    error->error_code = error_code;
    return kPropertyError;
}

// A value that does not fit the room left is answered like an APDU that is
// too long for the requester: Abort, segmentation-not-supported.
int TooLong(PropertyReadError* error) {
    error->error_class = kErrorClassServices;
    error->error_code = kErrorAbortSegmentationNotSupported;
    return kPropertyAbort;
}

// The encoders return 0 when the value does not fit in cap. That 0 becomes an Abort; otherwise the
// length is returned. For example, a 5-octet value with cap 3 gives 0 and so Abort.
int Result(size_t written, PropertyReadError* error) {
    return written == 0 ? TooLong(error) : static_cast<int>(written);
}

// The constant text is copied into a local CharString, because the encoder takes that type.
int EncodeText(uint8_t* out, size_t cap, const char* text, PropertyReadError* error) {
    CharString s;
    CharStringSetText(&s, text);
    return Result(EncodeApplicationCharacterString(out, cap, s), error);
}

// Every object of every type in the table, in table order.
uint32_t ObjectCount() {
    // Adds up count() over each record up to the end marker. With the shown table only DeviceCount
    // contributes, so the total is 1.
    uint32_t total = 0;
    for (const ObjectTypeHandlers* t = g_stack.local_device.object_types;
         t != nullptr && t->object_type < kObjectTypeTableEnd; ++t) {
        total += t->count();
    }
    return total;
}

// The object at position `index` (0-based) of the object list.
bool ObjectAt(uint32_t index, uint32_t* type, uint32_t* instance) {
    // Subtracts each type's count from index until it falls inside one type. With one Device,
    // index 0 gives that Device, and index 1 runs off the table and returns false.
    for (const ObjectTypeHandlers* t = g_stack.local_device.object_types;
         t != nullptr && t->object_type < kObjectTypeTableEnd; ++t) {
        uint32_t count = t->count();
        if (index < count) {
            *type = t->object_type;
            *instance = t->index_to_instance(index);
            return true;
        }
        index -= count;
    }
    return false;
}

// Follows the array rules: index 0 gives the element count, index N gives the N-th object
// (1-based) and kNoArrayIndex gives the whole list. With a count of 1, index 1 encodes the Device
// and index 2 fails with invalid-array-index.
int EncodeObjectList(uint32_t array_index, uint8_t* out, size_t cap, PropertyReadError* error) {
    uint32_t count = ObjectCount();
    uint32_t type = 0;
    uint32_t instance = 0;
    if (array_index == 0) return Result(EncodeApplicationUnsigned(out, cap, count), error);
    if (array_index != kNoArrayIndex) {
        if (array_index > count || !ObjectAt(array_index - 1, &type, &instance)) {
            return Fail(error, kErrorClassProperty, kErrorInvalidArrayIndex);
        }
        return Result(EncodeApplicationObjectId(out, cap, type, instance), error);
    }
    size_t n = 0;
    // Elements are written back to back. If any element does not fit, the whole read becomes an
    // Abort rather than a shortened list.
    for (uint32_t i = 0; i < count && ObjectAt(i, &type, &instance); ++i) {
        size_t k = EncodeApplicationObjectId(out + n, cap - n, type, instance);
        if (k == 0) return TooLong(error);
        n += k;
    }
    return static_cast<int>(n);
}

// Each bound device: its object identifier, network number and address
// (the remote address when it has one, else the MAC).
int EncodeAddressBindings(uint8_t* out, size_t cap, PropertyReadError* error) {
    // Reused for each entry; OctetStringSet replaces its contents on every pass.
    OctetString address;
    size_t n = 0;
    for (const AddressCacheEntry& e : g_stack.address_cache.entries) {
        // Skips free slots and entries still waiting for their binding, so only resolved devices
        // are listed.
        if ((e.flags & kCacheInUse) == 0 || (e.flags & kCacheBindRequest) != 0) continue;
        const BacAddress& a = e.address;
        if (a.len > 0) {
            // The copy length is clamped to the array's size, so a stored length larger than the
            // array copies only what the array holds.
            OctetStringSet(&address, a.adr, a.len < sizeof a.adr ? a.len : sizeof a.adr);
        } else {
            OctetStringSet(&address, a.mac, a.mac_len < sizeof a.mac ? a.mac_len : sizeof a.mac);
        }
        // Each binding is three application values in sequence: object identifier, network number
        // and octet-string address.
        size_t k = EncodeApplicationObjectId(out + n, cap - n, kObjectTypeDevice, e.device_id);
        if (k == 0) return TooLong(error);
        n += k;
        k = EncodeApplicationUnsigned(out + n, cap - n, a.net);
        if (k == 0) return TooLong(error);
        n += k;
        k = EncodeApplicationOctetString(out + n, cap - n, address);
        if (k == 0) return TooLong(error);
        n += k;
    }
    return static_cast<int>(n);
}

// A service's bit is set only when a handler is installed for it in g_stack.handlers, so the
// property follows what the program registered at run time.
int EncodeServicesSupported(uint8_t* out, size_t cap, PropertyReadError* error) {
    BitString bits;
    bits.bits_used = kServicesSupportedBits;
    for (size_t i = 0; i < kConfirmedServiceCount; ++i) {
        if (g_stack.handlers.ConfirmedServiceTable[i] != nullptr) BitStringSetBit(&bits, kConfirmedServiceBit[i], true);
    }
    for (size_t i = 0; i < kUnconfirmedServiceCount; ++i) {
        if (g_stack.handlers.UnconfirmedServiceTable[i] != nullptr) {
            BitStringSetBit(&bits, kUnconfirmedServiceBit[i], true);
        }
    }
    return Result(EncodeApplicationBitString(out, cap, bits), error);
}

int EncodeObjectTypesSupported(uint8_t* out, size_t cap, PropertyReadError* error) {
    BitString bits;
    bits.bits_used = kObjectTypesSupportedBits;
    for (const ObjectTypeHandlers* t = g_stack.local_device.object_types;
         t != nullptr && t->object_type < kObjectTypeTableEnd; ++t) {
        // A type is reported only when it has at least one object. With the shown table, only the
        // Device's bit can be set.
        if (t->object_type < kObjectTypesSupportedBits && t->count() > 0) {
            BitStringSetBit(&bits, static_cast<uint8_t>(t->object_type), true);
        }
    }
    return Result(EncodeApplicationBitString(out, cap, bits), error);
}

}  // namespace

// There is always exactly one Device object: this program's own.
uint32_t DeviceCount() { return 1; }

uint32_t DeviceIndexToInstance(uint32_t index) {
    // Any index other than 0 gives kWildcardInstance.
    return index == 0 ? g_stack.local_device.instance : kWildcardInstance;
}

// Compares with the current instance, so SetLocalDeviceInstance changes which instance is accepted
// here.
bool DeviceValidInstance(uint32_t instance) { return instance == g_stack.local_device.instance; }

bool DeviceObjectName(uint32_t instance, CharString* name) {
    // Copies the stored name into the caller's CharString.
    if (!DeviceValidInstance(instance) || name == nullptr) return false;
    *name = g_stack.local_device.object_name;
    return true;
}

void DevicePropertyLists(const int32_t** required, const int32_t** optional, const int32_t** proprietary) {
    // Each out-pointer may be null, so a caller can ask for only the lists it needs.
    if (required != nullptr) *required = kRequiredProperties;
    if (optional != nullptr) *optional = kOptionalProperties;
    if (proprietary != nullptr) *proprietary = kProprietaryProperties;
}

// The instance argument is not looked at; the value is always the local Device's.
int DeviceReadProperty(uint32_t, uint32_t property, uint32_t array_index, uint8_t* out, size_t cap,
                       PropertyReadError* error) {
    // This return leaves the error class and code unset, because there is no error object to fill.
    if (out == nullptr || error == nullptr) return kPropertyError;
    // A property outside 11..155, or in neither list, gets unknown-property. Proprietary
    // identifiers are never accepted.
    if (property < kLowestProperty || property > kHighestProperty ||
        (!Listed(kRequiredProperties, property) && !Listed(kOptionalProperties, property))) {
        return Fail(error, kErrorClassProperty, kErrorUnknownProperty);
    }
    // Only object-list takes an array index. For example, vendor-name with index 1 fails with
    // property-is-not-an-array.
    if (array_index != kNoArrayIndex && property != kPropObjectList) {
        return Fail(error, kErrorClassProperty, kErrorPropertyIsNotAnArray);
    }
    const LocalDeviceState& d = g_stack.local_device;
    switch (property) {
        case kPropApduTimeout: return Result(EncodeApplicationUnsigned(out, cap, g_stack.settings.ApduTimeout), error);
        case kPropApplicationSoftwareVersion: return EncodeText(out, cap, kApplicationSoftwareVersion, error);
        case kPropDaylightSavingsStatus:
            // Each clock property takes its own snapshot, so separate reads of local-date and
            // local-time can come from different readings.
            return Result(EncodeApplicationBoolean(out, cap, TakeClockSnapshot().daylight_savings), error);
        case kPropDescription: return EncodeText(out, cap, kLocalDescription, error);
        case kPropDeviceAddressBinding: return EncodeAddressBindings(out, cap, error);
        case kPropFirmwareRevision: return EncodeText(out, cap, kFirmwareRevision, error);
        case kPropLocalDate: return Result(EncodeApplicationDate(out, cap, TakeClockSnapshot().date), error);
        case kPropLocalTime: return Result(EncodeApplicationTime(out, cap, TakeClockSnapshot().time), error);
        case kPropLocation: return EncodeText(out, cap, kLocalLocation, error);
        // kMaxApdu is reported as max-apdu-length-accepted.
        case kPropMaxApduLengthAccepted: return Result(EncodeApplicationUnsigned(out, cap, kMaxApdu), error);
        case kPropModelName: return EncodeText(out, cap, kModelName, error);
        case kPropNumberOfApduRetries:
            return Result(EncodeApplicationUnsigned(out, cap, g_stack.settings.ApduRetries), error);
        case kPropObjectIdentifier:
            // The identifier comes from the current instance, not from kLocalDeviceInstance, so it
            // follows SetLocalDeviceInstance.
            return Result(EncodeApplicationObjectId(out, cap, kObjectTypeDevice, d.instance), error);
        case kPropObjectList: return EncodeObjectList(array_index, out, cap, error);
        case kPropObjectName: return Result(EncodeApplicationCharacterString(out, cap, d.object_name), error);
        case kPropObjectType: return Result(EncodeApplicationEnumerated(out, cap, kObjectTypeDevice), error);
        case kPropProtocolObjectTypesSupported: return EncodeObjectTypesSupported(out, cap, error);
        case kPropProtocolServicesSupported: return EncodeServicesSupported(out, cap, error);
        case kPropProtocolVersion: return Result(EncodeApplicationUnsigned(out, cap, kProtocolVersion), error);
        case kPropSegmentationSupported:
            return Result(EncodeApplicationEnumerated(out, cap, kSegmentationNone), error);
        case kPropSystemStatus: return Result(EncodeApplicationEnumerated(out, cap, d.system_status), error);
        case kPropUtcOffset:
            return Result(EncodeApplicationSigned(out, cap, TakeClockSnapshot().utc_offset_minutes), error);
        case kPropVendorIdentifier: return Result(EncodeApplicationUnsigned(out, cap, kVendorIdentifier), error);
        case kPropVendorName: return EncodeText(out, cap, kVendorName, error);
        case kPropProtocolRevision: return Result(EncodeApplicationUnsigned(out, cap, kProtocolRevision), error);
        case kPropDatabaseRevision: return Result(EncodeApplicationUnsigned(out, cap, d.database_revision), error);
        default:
            // Listed but without a value to give (active-cov-subscriptions).
            return Fail(error, kErrorClassProperty, kErrorUnknownProperty);
    }
}

}  // namespace tw::bacnet
