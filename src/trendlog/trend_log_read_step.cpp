#include "trendlog/trend_log_read_step.h"

#include "command/command_state.h"
#include "transfer/reply_wait.h"

namespace tw::trendlog {

ReadEnd AwaitRead(uint8_t invoke_id, ReadoutTarget* target, bacnet::ReadAccessSpec** reply) {
    switch (transfer::AwaitReply(invoke_id, kReadoutReceiveMs, &target->second, reply)) {
        case transfer::WaitOutcome::kReply:
            return ReadEnd::kReply;
        case transfer::WaitOutcome::kStopped:
            return ReadEnd::kStopped;
        case transfer::WaitOutcome::kTimeout:
            command::FailCommand("Error: TSM Timeout!");
            return ReadEnd::kTimeout;
        case transfer::WaitOutcome::kRefused:
        case transfer::WaitOutcome::kEnded:
            // The transaction ended with no reply for it: the device refused
            // the request, or answered with nothing that decodes.
            break;
    }
    return ReadEnd::kRefused;
}

}  // namespace tw::trendlog
