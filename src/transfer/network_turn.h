// One turn of the block-transfer loop: services the socket and the
// transaction timers and judges the one outstanding block request.
#pragma once

#include <cstdint>

#include "session/network_wait.h"

namespace tw::config {
struct ConfigState;
}

namespace tw::transfer {

enum class TurnResult { kRunning, kEnded, kFailed };

// `previous_second` is the clock second of the previous turn (NowMs / 1000).
TurnResult NetworkTurn(config::ConfigState& ctx, uint8_t pending_invoke_id, uint64_t* previous_second);

}  // namespace tw::transfer
