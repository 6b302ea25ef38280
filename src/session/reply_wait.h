// The wait for the one outstanding confirmed request that Get Info, the
// trend-log readout and the trend-log write-back share: the network turn of
// the command loop, repeated until the request's transaction has ended.
#pragma once

#include <cstdint>

#include "bacnet/read_access.h"

namespace tw::command {
struct CommandState;
}

namespace tw::session {

enum class WaitOutcome {
    kReply,    // a decoded reply for the invoke ID was taken from AckMailbox
    kEnded,    // the transaction ended without a mailbox reply (a SimpleACK)
    kRefused,  // an Error, Reject or Abort ended it (CommandError is set)
    kTimeout,  // every retry timed out
    kStopped,  // the operator stopped the command (CommandError is set)
};

// Waits up to `receive_ms` per turn for datagrams until the transaction of
// `invoke_id` has ended; advances the transaction timers by whole seconds
// from `*previous_second`. On kReply the caller owns *reply and frees it with
// bacnet::FreeReadAccessSpecs. The invoke ID is released on every outcome.
WaitOutcome AwaitReply(command::CommandState& ctx, uint8_t invoke_id, uint32_t receive_ms, uint64_t* previous_second,
                       bacnet::ReadAccessSpec** reply);

}  // namespace tw::session
