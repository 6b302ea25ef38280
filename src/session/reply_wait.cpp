#include "session/reply_wait.h"

#include "bacnet/transactions.h"
#include "command/command_state.h"
#include "session/network_wait.h"

namespace tw::session {

WaitOutcome AwaitReply(command::CommandState& ctx, uint8_t invoke_id, uint32_t receive_ms, uint64_t* previous_second,
                       bacnet::ReadAccessSpec** reply) {
    if (reply != nullptr) *reply = nullptr;
    for (;;) {
        AdvanceTransactionTimers(previous_second);
        ReceiveAndProcess(ctx, receive_ms);
        if (ctx.AckMailbox.full && ctx.AckMailbox.invoke_id == invoke_id) {
            if (reply != nullptr) {
                *reply = ctx.AckMailbox.reply;
            } else {
                bacnet::FreeReadAccessSpecs(ctx.AckMailbox.reply);
            }
            ctx.AckMailbox = command::AckMailboxState{};
            bacnet::FreeInvokeId(invoke_id);
            return WaitOutcome::kReply;
        }
        if (!bacnet::InvokeIdFree(invoke_id)) {
            if (command::StopRequested(ctx)) {
                bacnet::FreeInvokeId(invoke_id);
                return WaitOutcome::kStopped;
            }
            if (bacnet::InvokeIdFailed(invoke_id)) {
                bacnet::FreeInvokeId(invoke_id);
                return WaitOutcome::kTimeout;
            }
            continue;  // the retries bound this wait
        }
        // The transaction is gone with no reply for it: an Error, Reject or
        // Abort, a SimpleACK, or an acknowledgement that decoded to nothing.
        return ctx.CommandError ? WaitOutcome::kRefused : WaitOutcome::kEnded;
    }
}

}  // namespace tw::session
