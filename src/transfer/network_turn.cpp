// Placeholder until the network loop is built.
#include "transfer/network_turn.h"

#include "command/command_state.h"

namespace tw::transfer {

TurnResult NetworkTurn(uint8_t, time_t*) {
    command::FailCommand("Error: network commands are not built");
    return TurnResult::kFailed;
}

}  // namespace tw::transfer
