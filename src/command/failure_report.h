// The text of a failure report from a device, shared by the reply handlers
// and the commands that end on one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::command {

struct CommandState;

// "Error: Received ABORT/REJECT/ERROR response %d:%d", the word chosen by the
// code alone: 51 to 56 abort, 59 to 69 reject, anything else error.
void FormatFailureReport(uint16_t error_class, uint16_t error_code, char* out, size_t size);

// Empties AckMailbox, freeing a reply that nobody took.
void ClearAckMailbox(CommandState& ctx);

}  // namespace tw::command
