// One turn of the network command loop: services the socket and the
// transaction timers and judges the one outstanding request.
#pragma once

#include <cstdint>
#include <ctime>

namespace tw::transfer {

enum class TurnResult { kRunning, kEnded, kFailed };

// `previous_second` is the driver's wall-clock second of the previous turn.
TurnResult NetworkTurn(uint8_t pending_invoke_id, time_t* previous_second);

}  // namespace tw::transfer
