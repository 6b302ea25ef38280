// This program's own Device object ("SimpleServer") and the ReadProperty
// service that answers for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/bacnet_types.h"
#include "bacnet/handler_tables.h"

namespace tw::bacnet {

constexpr uint32_t kLocalDeviceInstance = 4194003;

// What the Device object tells about itself. Vendor, model and firmware name
// this program and its version.
constexpr const char* kLocalObjectName = "SimpleServer";
constexpr const char* kLocalDescription = "server";
constexpr const char* kLocalLocation = "USA";
constexpr const char* kApplicationSoftwareVersion = "1.0";
constexpr const char* kVendorName = "Tarnwick";
constexpr const char* kModelName = "Tarnwick Configuration Utility";
constexpr const char* kFirmwareRevision = "1.30";
constexpr uint16_t kVendorIdentifier = 0;

// The wall clock as local-date, local-time, utc-offset and
// daylight-savings-status show it. `valid` false: the clock could not be read.
struct LocalClockReading {
    bool valid = false;
    BacDate date;
    BacTime time;
    int32_t utc_offset_minutes = 0;  // minutes west of UTC (standard time)
    bool daylight_savings = false;
};

// Every wall-clock read of the local device goes through one function, which a
// test can replace.
using LocalClockFn = LocalClockReading (*)();
// nullptr puts the system clock back.
void SetLocalClock(LocalClockFn clock);
// The system clock: local calendar time, hundredths 0.
LocalClockReading ReadSystemClock();

struct ObjectTypeHandlers;

struct LocalDeviceState {
    uint32_t instance = kLocalDeviceInstance;
    CharString object_name;                          // set by InitLocalDevice
    uint32_t system_status = 0;                      // operational
    uint32_t database_revision = 0;
    LocalClockReading clock;                         // taken at each read of a clock property
    LocalClockFn read_clock = nullptr;               // nullptr: ReadSystemClock
    const ObjectTypeHandlers* object_types = nullptr;  // set by InitLocalDevice
};

// Back to the state before start-up, system clock included (for tests).
void ResetLocalDevice();

// Local device set-up: object name, object-type table, each type's own set-up.
void InitLocalDevice();
void SetLocalDeviceInstance(uint32_t instance);
uint32_t LocalDeviceInstance();
void BumpDatabaseRevision();

// ReadProperty service handler (confirmed service 12): answers the source with
// a ComplexACK, Error, Reject or Abort.
void HandleReadPropertyRequest(void* context, const uint8_t* data, size_t len, const BacAddress& src,
                               const ConfirmedRequestHeader& header);

}  // namespace tw::bacnet
