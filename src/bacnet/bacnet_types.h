// Value records that carry decoded BACnet data through the program.
#pragma once

#include <cstdint>

#include "bacnet/limits.h"

namespace tw::bacnet {

struct ObjectId {
    uint32_t type = 0;      // 10 bits; 1024 or more means "absent" to the request encoders
    uint32_t instance = 0;  // 22 bits
};

struct CharString {
    uint32_t length = 0;    // bytes used
    uint8_t encoding = 0;   // 0 = ANSI X3.4 / UTF-8
    char value[kMaxStringLen] = {};
};

struct OctetString {
    uint32_t length = 0;
    uint8_t value[kMaxStringLen] = {};
};

struct BitString {
    uint8_t bits_used = 0;
    uint8_t value[kMaxBitStringBytes] = {};  // bit n in byte n/8, position n%8
};

struct BacDate {
    uint16_t year = 0;   // full year, e.g. 2015
    uint8_t month = 0;   // 1-12
    uint8_t day = 0;     // 1-31
    uint8_t weekday = 0; // 1 = Monday ... 7 = Sunday
};

struct BacTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
};

struct LightingCommand {
    uint32_t operation = 0;
    uint8_t present = 0;  // bit 0 target level, 1 ramp rate, 2 step increment, 3 fade time, 4 priority
    float target_level = 0;
    float ramp_rate = 0;
    float step_increment = 0;
    uint32_t fade_time = 0;
    uint32_t priority = 0;
};

// Application tags, plus the marks this program adds.
enum AppTag : uint8_t {
    kTagNull = 0,
    kTagBoolean = 1,
    kTagUnsigned = 2,
    kTagSigned = 3,
    kTagReal = 4,
    kTagDouble = 5,
    kTagOctetString = 6,
    kTagCharacterString = 7,
    kTagBitString = 8,
    kTagEnumerated = 9,
    kTagDate = 10,
    kTagTime = 11,
    kTagObjectId = 12,
    kTagUndecodable = 16,       // a value that failed to decode
    kTagLightingCommand = 33,
};

struct AppValue {
    bool context_specific = false;
    uint8_t context_tag = 0;
    uint8_t tag = kTagNull;  // AppTag
    union Value {
        bool boolean;
        uint32_t unsigned_value;
        int32_t signed_value;
        float real;
        double double_value;
        OctetString octet_string;
        CharString character_string;
        BitString bit_string;
        uint32_t enumerated;
        BacDate date;
        BacTime time;
        ObjectId object_id;
        LightingCommand lighting_command;
        Value() : octet_string() {}
    } value;
    AppValue* next = nullptr;  // following value of a list
};

}  // namespace tw::bacnet
