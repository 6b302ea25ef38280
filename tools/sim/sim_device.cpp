/*
 * Serves the simulated controller's Device object. Its identity and settings live in g_device,
 * which InitDevice fills; ReadDeviceProperty then encodes one property into the caller's buffer
 * and returns a ReadResult. Fault switches in g_device.faults can hide a property through Withheld
 * or force the object list to abort, and DevicePropertyList applies the same hiding so that its
 * list matches single reads. The device clock is the host's local time plus clock_offset_s:
 * SetDeviceClock derives that offset, and DeviceNow applies it on every read of local-time or
 * local-date. A zero encoded length means the value did not fit, and it is turned into an Abort.
 */
#include "sim_device.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "bacnet/platform_time.h"

namespace tw::sim {

DeviceState g_device;

namespace {

constexpr const char* kVendorName = "Tarnwick (simulated controller)";
constexpr const char* kFirmwareRevision = "SIM 1.30";
constexpr const char* kApplicationVersion = "tarnwick-sim 1.30";

// Identifiers of the Device properties served here, besides the shared kProperty names.
enum : uint32_t {
    kApduTimeout = 11,
    kApplicationSoftwareVersion = 12,
    kFirmwareRevisionProperty = 44,
    kLocalDate = 56,
    kLocalTime = 57,
    kMaxApduLengthAccepted = 62,
    kModelName = 70,
    kNumberOfApduRetries = 73,
    kProtocolObjectTypesSupported = 96,
    kProtocolServicesSupported = 97,
    kProtocolVersion = 98,
    kSegmentationSupported = 107,
    kSystemStatus = 112,
    kVendorIdentifierProperty = 120,
    kVendorNameProperty = 121,
    kProtocolRevision = 139,
    kDatabaseRevision = 155,
};

// The order in which "all" lists them.
constexpr uint32_t kDeviceProperties[] = {
    kPropertyObjectIdentifier, kPropertyObjectName, kPropertyObjectType, kSystemStatus, kVendorNameProperty,
    kVendorIdentifierProperty, kModelName, kFirmwareRevisionProperty, kApplicationSoftwareVersion,
    kProtocolVersion, kProtocolRevision, kProtocolServicesSupported, kProtocolObjectTypesSupported,
    kPropertyObjectList, kMaxApduLengthAccepted, kSegmentationSupported, kApduTimeout, kNumberOfApduRetries,
    kDatabaseRevision, kLocalTime, kLocalDate,
};

// Services this controller executes, by their protocol-services-supported bit:
// ReadProperty, ReadPropertyMultiple, WriteProperty, ConfirmedPrivateTransfer,
// TimeSynchronization (unconfirmed 6) and Who-Is (unconfirmed 8).
constexpr uint8_t kServiceBits[] = {12, 14, 15, 18, 32, 34};
// Values written into bits_used of the two bit strings; only the listed bit numbers are set and
// every other bit up to this count stays clear.
constexpr uint8_t kServiceBitCount = 41;
constexpr uint8_t kObjectTypeBitCount = 55;

// A property is withheld when the error_property fault names it, or when it is local-date and
// no_local_date is set; such a property reads as unknown and is left out of the property list.
bool Withheld(uint32_t property) {
    const Faults& f = g_device.faults;
    return (f.error_property_set && f.error_property == property) || (f.no_local_date && property == kLocalDate);
}

ReadResult ValueOrAbort(size_t n) {
    // Nothing written: the value does not fit the room left for it.
    return n == 0 ? ReadAbort(kAbortSegmentationNotSupported) : ReadValue(n);
}

ReadResult EncodeText(const char* text, uint8_t* out, size_t cap) {
    bacnet::CharString s;
    // Text that CharStringSetText refuses is answered like a value that does not fit, with an
    // Abort.
    if (!bacnet::CharStringSetText(&s, text)) return ReadAbort(kAbortSegmentationNotSupported);
    return ValueOrAbort(bacnet::EncodeApplicationCharacterString(out, cap, s));
}

ReadResult ReadObjectList(uint32_t array_index, uint8_t* out, size_t cap) {
    // The list holds the Device object followed by one Trend Log per count; trend_log_count 3
    // gives 4 entries.
    uint32_t count = 1 + g_device.trend_log_count;
    // Array index 0 asks for the list's length, not for an entry.
    if (array_index == 0) return ValueOrAbort(bacnet::EncodeApplicationUnsigned(out, cap, count));
    // Indexes count from 1: entry 1 is the Device and entry k > 1 is Trend Log k-2, so with 3
    // trend logs index 4 reads Trend Log 2 and index 5 is an invalid array index.
    if (array_index != bacnet::kNoArrayIndex) {
        if (array_index > count) return ReadError(kClassProperty, kCodeInvalidArrayIndex);
        if (array_index == 1) {
            return ValueOrAbort(bacnet::EncodeApplicationObjectId(out, cap, kObjectDevice, g_device.instance));
        }
        return ValueOrAbort(bacnet::EncodeApplicationObjectId(out, cap, kObjectTrendLog, array_index - 2));
    }
    // A controller that cannot segment answers a list longer than the
    // requester takes with Abort; the fault switch makes every list too long.
    if (g_device.faults.reject_object_list) return ReadAbort(kAbortSegmentationNotSupported);
    // The whole list is encoded back to back into out; the first entry that does not fit in the
    // space left aborts the read instead of returning a shortened list.
    size_t n = bacnet::EncodeApplicationObjectId(out, cap, kObjectDevice, g_device.instance);
    if (n == 0) return ReadAbort(kAbortSegmentationNotSupported);
    for (uint32_t i = 0; i < g_device.trend_log_count; ++i) {
        size_t k = bacnet::EncodeApplicationObjectId(out + n, cap - n, kObjectTrendLog, i);
        if (k == 0) return ReadAbort(kAbortSegmentationNotSupported);
        n += k;
    }
    return ReadValue(n);
}

// Sets each listed bit number in a bit string of `used` bits; for example bits 12 and 14 of 41
// stand for ReadProperty and ReadPropertyMultiple.
ReadResult EncodeBits(const uint8_t* bits, size_t count, uint8_t used, uint8_t* out, size_t cap) {
    bacnet::BitString s;
    s.bits_used = used;
    for (size_t i = 0; i < count; ++i) bacnet::BitStringSetBit(&s, bits[i], true);
    return ValueOrAbort(bacnet::EncodeApplicationBitString(out, cap, s));
}

}  // namespace

void InitDevice(uint32_t instance, const char* name, command::ControllerModel model, uint32_t trend_log_count,
                const Faults& faults) {
    // Resetting to a default DeviceState also clears the clock offset and the database revision
    // left by any earlier setup.
    g_device = DeviceState{};
    g_device.instance = instance;
    if (name != nullptr && *name != '\0') {
        snprintf(g_device.name, sizeof g_device.name, "%s", name);
    } else {
        // A null or empty name falls back to a numbered default; instance 1200 gives "QTR-5100
        // 1200".
        snprintf(g_device.name, sizeof g_device.name, "QTR-5100 %u", instance);
    }
    g_device.model = model;
    g_device.trend_log_count = trend_log_count;
    g_device.faults = faults;
}

bool DeviceNow(bacnet::BacDate* date, bacnet::BacTime* time_of_day) {
    time_t now = ::time(nullptr);
    if (now == static_cast<time_t>(-1)) return false;
    // The offset from the last TimeSynchronization is added before the time is split into calendar
    // fields.
    now += static_cast<time_t>(g_device.clock_offset_s);
    tm local{};
    if (!tw::bacnet::LocalCalendarTime(now, &local)) return false;
    date->year = static_cast<uint16_t>(local.tm_year + 1900);
    date->month = static_cast<uint8_t>(local.tm_mon + 1);
    date->day = static_cast<uint8_t>(local.tm_mday);
    // tm_wday counts Sunday as 0, while BACnet weekdays run from Monday 1 to Sunday 7, so Sunday
    // maps to 7.
    date->weekday = static_cast<uint8_t>(local.tm_wday == 0 ? 7 : local.tm_wday);
    time_of_day->hour = static_cast<uint8_t>(local.tm_hour);
    time_of_day->minute = static_cast<uint8_t>(local.tm_min);
    time_of_day->second = static_cast<uint8_t>(local.tm_sec);
    // time() gives whole seconds, so hundredths are always zero.
    time_of_day->hundredths = 0;
    return true;
}

void SetDeviceClock(const bacnet::BacDate& date, const bacnet::BacTime& time_of_day) {
    // The BACnet unspecified value 255 (year 2155) falls outside these ranges, so a date or time
    // with any unspecified field leaves the offset as it was.
    if (date.year < 1900 || date.year >= 2155 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 ||
        time_of_day.hour > 23 || time_of_day.minute > 59 || time_of_day.second > 59) {
        return;
    }
    tm wanted{};
    wanted.tm_year = date.year - 1900;
    wanted.tm_mon = date.month - 1;
    wanted.tm_mday = date.day;
    wanted.tm_hour = time_of_day.hour;
    wanted.tm_min = time_of_day.minute;
    wanted.tm_sec = time_of_day.second;
    // tm_isdst -1 lets mktime decide whether daylight saving applies to the wanted local time.
    wanted.tm_isdst = -1;
    time_t target = mktime(&wanted);
    time_t now = ::time(nullptr);
    if (target == static_cast<time_t>(-1) || now == static_cast<time_t>(-1)) return;
    // Only the difference is stored, so the device clock keeps running with the host: a target one
    // hour ahead stores 3600, and every later DeviceNow reads one hour ahead.
    g_device.clock_offset_s = static_cast<int64_t>(target) - static_cast<int64_t>(now);
}

ReadResult ReadDeviceProperty(uint32_t property, uint32_t array_index, uint8_t* out, size_t cap) {
    // Withheld properties are checked first, so a fault can hide even the object identifier.
    if (Withheld(property)) return ReadError(kClassProperty, kCodeUnknownProperty);
    bool known = false;
    for (uint32_t p : kDeviceProperties) known = known || p == property;
    if (!known) return ReadError(kClassProperty, kCodeUnknownProperty);
    // object-list is the only array property; every other property refuses an array index.
    if (property == kPropertyObjectList) return ReadObjectList(array_index, out, cap);
    if (array_index != bacnet::kNoArrayIndex) return ReadError(kClassProperty, kCodePropertyIsNotAnArray);

    switch (property) {
        case kPropertyObjectIdentifier:
            return ValueOrAbort(bacnet::EncodeApplicationObjectId(out, cap, kObjectDevice, g_device.instance));
        case kPropertyObjectName: return EncodeText(g_device.name, out, cap);
        case kPropertyObjectType: return ValueOrAbort(bacnet::EncodeApplicationEnumerated(out, cap, kObjectDevice));
        case kSystemStatus: return ValueOrAbort(bacnet::EncodeApplicationEnumerated(out, cap, 0));  // operational
        case kVendorNameProperty: return EncodeText(kVendorName, out, cap);
        case kVendorIdentifierProperty:
            return ValueOrAbort(bacnet::EncodeApplicationUnsigned(out, cap, kVendorIdentifier));
        case kModelName:
            return EncodeText(ModelName(g_device.model) != nullptr ? ModelName(g_device.model) : "", out, cap);
        case kFirmwareRevisionProperty: return EncodeText(kFirmwareRevision, out, cap);
        case kApplicationSoftwareVersion: return EncodeText(kApplicationVersion, out, cap);
        case kProtocolVersion: return ValueOrAbort(bacnet::EncodeApplicationUnsigned(out, cap, 1));
        case kProtocolRevision: return ValueOrAbort(bacnet::EncodeApplicationUnsigned(out, cap, 14));
        case kProtocolServicesSupported:
            return EncodeBits(kServiceBits, sizeof kServiceBits, kServiceBitCount, out, cap);
        case kProtocolObjectTypesSupported: {
            const uint8_t types[] = {kObjectDevice, kObjectTrendLog};
            return EncodeBits(types, sizeof types, kObjectTypeBitCount, out, cap);
        }
        case kMaxApduLengthAccepted: return ValueOrAbort(bacnet::EncodeApplicationUnsigned(out, cap, kMaxApduAccepted));
        case kSegmentationSupported:
            return ValueOrAbort(bacnet::EncodeApplicationEnumerated(out, cap, kNoSegmentation));
        case kApduTimeout: return ValueOrAbort(bacnet::EncodeApplicationUnsigned(out, cap, 3000));
        case kNumberOfApduRetries: return ValueOrAbort(bacnet::EncodeApplicationUnsigned(out, cap, 3));
        case kDatabaseRevision:
            return ValueOrAbort(bacnet::EncodeApplicationUnsigned(out, cap, g_device.database_revision));
        default: break;
    }
    // local-time and local-date; every field unspecified when the clock fails.
    bacnet::BacDate date;
    bacnet::BacTime time_of_day;
    if (!DeviceNow(&date, &time_of_day)) bacnet::SetUnspecifiedDateTime(&date, &time_of_day);
    // Only local-time and local-date reach this point, because every other known property returns
    // inside the switch.
    if (property == kLocalTime) return ValueOrAbort(bacnet::EncodeApplicationTime(out, cap, time_of_day));
    return ValueOrAbort(bacnet::EncodeApplicationDate(out, cap, date));
}

size_t DevicePropertyList(uint32_t* out, size_t cap) {
    size_t n = 0;
    for (uint32_t p : kDeviceProperties) {
        // At most cap identifiers are written, so when out is too small the count stops at cap.
        if (n < cap && !Withheld(p)) out[n++] = p;
    }
    return n;
}

}  // namespace tw::sim
