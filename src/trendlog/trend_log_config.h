// Settings of one trend log: filled from text by the trend-log section reader
// or from a device by the readout, and sent by the write-back.
#pragma once

#include <cstdint>

#include "bacnet/bacnet_types.h"
#include "bacnet/limits.h"

namespace tw::trendlog {

// Four bytes read by the data type in DataType bits 0-2.
union TypedValue {
    uint8_t boolean;  // non-zero is true
    int32_t signed_value;
    uint32_t unsigned_value;  // also enumerated
    float real;
    uint8_t bytes[4];
};

// The device of a logged property on another controller; none for a local one.
constexpr uint32_t kNoLoggedDevice = 0xFFFFFFFFu;

struct LoggedPropertyRef {
    uint16_t object_type;
    uint32_t object_instance;
    uint32_t property;
    uint32_t array_index;  // 0xFFFFFFFF for none
    uint32_t device_instance = kNoLoggedDevice;
};

// TrendLogConfig::NullValues bits: typed values that the device holds as Null.
constexpr uint8_t kNullSingleLimit = 0x01;
constexpr uint8_t kNullMultipleLimit = 0x02;
constexpr uint8_t kNullHysteresis = 0x04;

// DataType bits.
constexpr uint32_t kDataTypeMask = 0x07;
constexpr uint32_t kLimitLow = 0x40;
constexpr uint32_t kHysteresisPresent = 0x80;

struct TrendLogConfig {
    uint32_t Instance;
    char Name[bacnet::kMaxStringLen];
    char Description[bacnet::kMaxStringLen];
    uint8_t Enable;
    bacnet::BacDate StartDate;
    bacnet::BacTime StartTime;
    bacnet::BacDate StopDate;
    bacnet::BacTime StopTime;
    uint32_t LoggingType;  // 0 polled, 2 triggered
    LoggedPropertyRef LoggedProperty;
    uint32_t LogInterval;
    uint8_t AlignIntervals;
    uint32_t IntervalOffset;
    uint8_t StopWhenFull;
    char UserName[bacnet::kMaxStringLen];
    char Password[bacnet::kMaxStringLen];
    char From[bacnet::kMaxStringLen];
    char To[bacnet::kMaxStringLen];
    char MailServer[bacnet::kMaxStringLen];
    uint32_t ServerType;  // 0 Plain, 1 GMail, 2 MSN, 3 Custom
    char Subject[bacnet::kMaxStringLen];
    char MessageText[bacnet::kMaxStringLen];
    uint32_t ReadingType;  // 0 Delta, else Direct
    uint32_t DataType;
    TypedValue SingleLimit;
    TypedValue MultipleLimit;
    uint32_t WindowSize;
    uint8_t FlowAlert;
    TypedValue Hysteresis;
    uint8_t NullValues;  // kNull* bits, from a device only
    // ReceivedProperties bits of the texts that a device sent with characters
    // shown as escapes (controls, sets without a mapping, invalid octets).
    uint32_t AlteredTexts;
};

}  // namespace tw::trendlog
