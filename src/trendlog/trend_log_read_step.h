// One request of the trend-log readout and the wait for its answer, shared by
// the object-list phase and the trend-log phase.
#pragma once

#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/read_access.h"

namespace tw::command {
struct CommandState;
}

namespace tw::trendlog {

// The device being read: a copy of TargetDevice taken at the start, and the
// clock second the transaction timers were last advanced at.
struct ReadoutTarget {
    bacnet::BacAddress address;
    uint32_t instance = 0;
    uint32_t max_apdu = 0;
    uint64_t second = 0;
};

enum class ReadEnd {
    kReply,    // the reply is the caller's, to free with FreeReadAccessSpecs
    kRefused,  // an Error, Reject or Abort, or an answer with nothing usable
    kTimeout,  // every retry timed out ("Error: TSM Timeout!" is set)
    kStopped,  // the operator stopped the command: no fallback, no retry
};

// Receive wait of one turn of the readout.
constexpr uint32_t kReadoutReceiveMs = 100;

// Waits for the answer to `invoke_id`, which is released on every outcome.
ReadEnd AwaitRead(command::CommandState& ctx, uint8_t invoke_id, ReadoutTarget* target, bacnet::ReadAccessSpec** reply);

}  // namespace tw::trendlog
