// Settings of the transaction layer that start-up may change from the
// environment (BACNET_APDU_TIMEOUT, BACNET_APDU_RETRIES, BACNET_INVOKE_ID).
#pragma once

#include <cstdint>

namespace tw::bacnet {

struct StackSettings {
    uint16_t ApduTimeout = 3000;  // milliseconds
    uint8_t ApduRetries = 3;
    uint8_t FirstInvokeId = 1;    // never 0
};

// Back to the defaults (for tests).
void ResetStackSettings();

}  // namespace tw::bacnet
