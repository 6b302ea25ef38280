/*
 * Builds the status text for a device's failure reply from its error class and code, and empties
 * the acknowledgement mailbox after freeing any reply still in it.
 */
#include "command/failure_report.h"

#include <cstdio>

#include "bacnet/read_access.h"
#include "command/command_state.h"

namespace tw::command {

void FormatFailureReport(uint16_t error_class, uint16_t error_code, char* out, size_t size) {
    const char* word = "ERROR";
    if (error_code >= 51 && error_code <= 56) {
        word = "ABORT";
    } else if (error_code >= 59 && error_code <= 69) {
        word = "REJECT";
    }
    // Class 2 with code 60 gives "Error: Received REJECT response 2:60"; snprintf cuts a longer
    // text to fit `size`.
    snprintf(out, size, "Error: Received %s response %d:%d", word, error_class, error_code);
}

void ClearAckMailbox(CommandState& ctx) {
    bacnet::FreeReadAccessSpecs(ctx.AckMailbox.reply);
    // The mailbox is reset only after the free, so it never keeps a pointer to the freed reply.
    ctx.AckMailbox = AckMailboxState{};
}

}  // namespace tw::command
