// Names of BACnet object types, property identifiers and engineering units.
#pragma once

#include <cstdint>

namespace tw::bacnet {

struct EnumPair {
    uint32_t value;
    const char* text;  // nullptr ends a table
};

extern const EnumPair kObjectTypeNames[];
extern const EnumPair kPropertyNames[];
extern const EnumPair kUnitsNames[];

// Thresholds from which an unnamed value counts as vendor proprietary.
constexpr uint32_t kObjectTypeProprietaryFrom = 128;
constexpr uint32_t kPropertyProprietaryFrom = 512;
constexpr uint32_t kUnitsProprietaryFrom = 256;

// Text of the first pair with this value; unnamed values read as
// "Reserved for Use by ASHRAE" below the threshold, else "Vendor Proprietary Value".
const char* EnumText(const EnumPair* table, uint32_t value, uint32_t proprietary_from);

// Value of the first pair whose text equals `text` ignoring ASCII case.
// Leaves *value untouched and returns false when nothing matches.
bool EnumValue(const EnumPair* table, const char* text, uint32_t* value);

}  // namespace tw::bacnet
