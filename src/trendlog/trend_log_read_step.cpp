#include "trendlog/trend_log_read_step.h"

#include "command/command_state.h"
#include "session/reply_wait.h"

namespace tw::trendlog {

ReadEnd AwaitRead(command::CommandState& ctx, uint8_t invoke_id, ReadoutTarget* target,
                  bacnet::ReadAccessSpec** reply) {
    switch (session::AwaitReply(ctx, invoke_id, kReadoutReceiveMs, &target->second, reply)) {
        case session::WaitOutcome::kReply:
            return ReadEnd::kReply;
        case session::WaitOutcome::kStopped:
            return ReadEnd::kStopped;
        case session::WaitOutcome::kTimeout:
            command::FailCommand(ctx, "Error: TSM Timeout!");
            return ReadEnd::kTimeout;
        case session::WaitOutcome::kRefused:
        case session::WaitOutcome::kEnded:
            // The transaction ended with no reply for it: the device refused
            // the request, or answered with nothing that decodes.
            break;
    }
    return ReadEnd::kRefused;
}

}  // namespace tw::trendlog
