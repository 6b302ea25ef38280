// Ranges of the environment variables that start-up reads. A value outside
// them would be cut to its field's width and make a nonsense setting (a
// negative APDU timeout becomes 65 s, 1000 retries become 232).
#pragma once

#include <cstddef>

namespace tw::bacnet {

struct EnvironmentRange {
    const char* name;
    long low;
    long high;
};

constexpr EnvironmentRange kEnvironmentRanges[] = {
    {"BACNET_APDU_TIMEOUT", 100, 60000},
    {"BACNET_APDU_RETRIES", 0, 10},
    {"BACNET_IP_PORT", 1, 65535},
    // Sent as 16 bits; 0 would ask the BBMD to forget this node at once.
    {"BACNET_BBMD_TIMETOLIVE", 1, 65535},
};

// True when every variable of kEnvironmentRanges that is set holds a whole
// number (decimal, 0x hexadecimal or 0 octal) in its range; otherwise false
// with a message naming the variable in `why`.
bool CheckEnvironment(char* why, size_t size);

}  // namespace tw::bacnet
