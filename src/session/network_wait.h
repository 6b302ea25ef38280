// The client side's waits on the stack: one datagram at a time into the
// network layer, the transaction timers by the clock, and the drains. Every
// command that talks to a device waits through these.
#pragma once

#include <cstdint>

namespace tw::command {
struct CommandState;
}

namespace tw::session {

// Receive wait of a turn while a request is outstanding. With none, the turn
// only polls, so the next block goes out as soon as the previous one is done.
constexpr uint32_t kTurnWaitMs = 10;

// Advances the transaction timers by the whole seconds passed since
// *previous_second (one call per change of second, as the wait loops do).
void AdvanceTransactionTimers(uint64_t* previous_second);

// Waits up to `timeout_ms` for one datagram and hands it to the network
// layer, with `ctx` (as command::CommandState*) for the handlers. Returns
// true when one arrived.
bool ReceiveAndProcess(command::CommandState& ctx, uint32_t timeout_ms);

// Datagrams one wait handles at most, whatever the clock does: a flood
// cannot hold a command or a search beyond it.
constexpr int kMaxDatagramsPerWait = 20000;

// Discards what arrives for `duration_ms` by the clock, and never longer (on a
// busy network something always arrives); I-Ams among it still record their
// bindings.
void DrainSocket(command::CommandState& ctx, uint32_t duration_ms);

}  // namespace tw::session
