// The tables through which the dispatcher reaches the handlers that the
// program registers at start-up (an empty slot means no handler).
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"

namespace tw::bacnet {

constexpr size_t kConfirmedServiceCount = 30;    // confirmed service choices 0-29
constexpr size_t kUnconfirmedServiceCount = 11;  // unconfirmed service choices 0-10

struct ConfirmedRequestHeader {
    bool segmented_message = false;
    bool more_follows = false;
    bool segmented_response_accepted = false;
    uint8_t max_segments = 0;   // 0 unspecified, else 2 ... 64, or 65 for more than 64
    uint16_t max_apdu = 0;      // 50 ... 1476; 0 for an unknown code
    uint8_t invoke_id = 0;
    uint8_t sequence_number = 0;       // only when segmented
    uint8_t proposed_window_size = 0;  // only when segmented
};

struct ComplexAckHeader {
    bool segmented_message = false;
    bool more_follows = false;
    uint8_t invoke_id = 0;
    uint8_t sequence_number = 0;       // only when segmented
    uint8_t proposed_window_size = 0;  // only when segmented
};

// Handler shapes. Service data run to the end of the APDU. `context` is what
// the caller of ProcessReceivedPdu passed, untouched (as lwIP hands its
// callbacks their `arg`): the client passes the command that waits, the
// simulator its own state; each handler says which type it expects.
using ConfirmedServiceFn = void (*)(void* context, const uint8_t* service_data, size_t len, const BacAddress& src,
                                    const ConfirmedRequestHeader& header);
using UnconfirmedServiceFn = void (*)(void* context, const uint8_t* service_data, size_t len, const BacAddress& src);
using SimpleAckFn = void (*)(void* context, const BacAddress& src, uint8_t invoke_id);
using ComplexAckFn = void (*)(void* context, const uint8_t* service_data, size_t len, const BacAddress& src,
                              const ComplexAckHeader& header);
using ErrorFn = void (*)(void* context, const BacAddress& src, uint8_t invoke_id, uint32_t error_class,
                         uint32_t error_code);
using RejectFn = void (*)(void* context, const BacAddress& src, uint8_t invoke_id, uint8_t reason);
using AbortFn = void (*)(void* context, const BacAddress& src, uint8_t invoke_id, uint8_t reason, bool sent_by_server);

// A service answers either with a SimpleACK or with a ComplexACK; the
// dispatcher calls the member that matches the service.
struct AckHandler {
    SimpleAckFn simple = nullptr;
    ComplexAckFn complex = nullptr;
};

struct HandlerTables {
    ConfirmedServiceFn ConfirmedServiceTable[kConfirmedServiceCount] = {};
    ConfirmedServiceFn UnrecognizedServiceHandler = nullptr;
    UnconfirmedServiceFn UnconfirmedServiceTable[kUnconfirmedServiceCount] = {};
    AckHandler AckHandlerTable[kConfirmedServiceCount] = {};
    ErrorFn ErrorHandlerTable[kConfirmedServiceCount] = {};
    RejectFn RejectHandler = nullptr;
    AbortFn AbortHandler = nullptr;
};

// Every slot empty.
void ResetHandlerTables();

}  // namespace tw::bacnet
