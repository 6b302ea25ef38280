/*
 * Runs one turn of the block-transfer loop. It takes in and processes network traffic, waiting
 * only while a request is outstanding, and then advances the transaction timers. After that it
 * judges the turn: a command error or a stop request fails it, a freed invoke ID ends it, a
 * timed-out one fails it, and anything else keeps it running.
 */
#include "transfer/network_turn.h"

#include "bacnet/transactions.h"
#include "command/command_state.h"
#include "session/network_wait.h"
#include "transfer/private_transfer_reply.h"
#include "config/config_state.h"

namespace tw::transfer {

TurnResult NetworkTurn(config::ConfigState& ctx, uint8_t pending, uint64_t* previous_second) {
    // With no request pending the socket is only polled, with a wait of 0, so the turn does not
    // stall.
    session::ReceiveAndProcess(ctx, pending != 0 ? session::kTurnWaitMs : 0);
    session::AdvanceTransactionTimers(previous_second);
    if (ctx.CommandError) {
        // A reply to the block request that decoded to nothing (another
        // service's acknowledgement, cut short) says so rather than nothing.
        if (ctx.StatusMessage[0] == '\0') FailUnexpectedResponse(ctx);
        return TurnResult::kFailed;
    }
    if (command::StopRequested(ctx)) {
        // A stopped command gives back the invoke ID of its outstanding request so that the ID is
        // not left held.
        if (pending != 0) bacnet::FreeInvokeId(pending);
        return TurnResult::kFailed;
    }
    if (pending == 0) return TurnResult::kRunning;
    // The transaction is over and its ID is free again, so the block request has ended.
    if (bacnet::InvokeIdFree(pending)) return TurnResult::kEnded;
    if (bacnet::InvokeIdFailed(pending)) {
        command::FailCommand(ctx, "Error: TSM Timeout!");
        bacnet::FreeInvokeId(pending);
        return TurnResult::kFailed;
    }
    return TurnResult::kRunning;
}

}  // namespace tw::transfer
