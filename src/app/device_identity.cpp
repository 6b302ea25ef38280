/*
 * Confirms that the device answering at a bound address is the instance a command names, by
 * reading the Device object's object-identifier property. AskIdentifier sends one ReadProperty and
 * sorts its outcome into an Answer. ConfirmDeviceIdentity asks for the named instance first and,
 * when the device refuses or replies without a Device identifier, asks again with the wildcard
 * instance to learn what is there. A timeout or stop ends the check at once, with whatever status
 * AskIdentifier left.
 */
#include "app/device_identity.h"

#include "app/device_binding.h"
#include "bacnet/client_services.h"
#include "bacnet/limits.h"
#include "bacnet/platform_socket.h"
#include "command/command_state.h"
#include "session/reply_wait.h"

namespace tw::app {

namespace {

constexpr uint32_t kPropertyObjectIdentifier = 75;
constexpr uint32_t kReceiveMs = 100;

enum class Answer { kDevice, kOther, kRefused, kTimeout, kStopped };

// Device instance named by the first object-identifier value of the reply.
bool ReportedDevice(const bacnet::ReadAccessSpec* reply, uint32_t* instance) {
    // Only the first object-identifier value decides: a non-Device type gives false rather than
    // searching further. A null reply gives false.
    for (const bacnet::ReadAccessSpec* s = reply; s != nullptr; s = s->next) {
        for (const bacnet::PropertyReference* r = s->properties; r != nullptr; r = r->next) {
            const bacnet::AppValue* v = r->value;
            if (v == nullptr || v->tag != bacnet::kTagObjectId) continue;
            if (v->value.object_id.type != bacnet::kObjectTypeDevice) return false;
            *instance = v->value.object_id.instance;
            return true;
        }
    }
    return false;
}

Answer AskIdentifier(command::CommandState& ctx, const bacnet::BacAddress& address, uint32_t max_apdu, uint32_t asked,
                     uint32_t* reported) {
    // Cleared so that an earlier failure does not outlive a refusal.
    ctx.CommandError = false;
    uint64_t second = bacnet::NowMs() / 1000;
    uint8_t id = bacnet::SendReadProperty(address, bacnet::kObjectTypeDevice, asked, kPropertyObjectIdentifier,
                                          bacnet::kNoArrayIndex, max_apdu);
    // Invoke ID 0 means no request went out, which is treated like a timeout.
    if (id == 0) {
        command::FailCommand(ctx, "Error: Unable to send request to device");
        return Answer::kTimeout;
    }
    bacnet::ReadAccessSpec* reply = nullptr;
    switch (session::AwaitReply(ctx, id, kReceiveMs, &second, &reply)) {
        case session::WaitOutcome::kStopped:
            return Answer::kStopped;
        case session::WaitOutcome::kTimeout:
            command::FailCommand(ctx, "Error: TSM Timeout!");
            return Answer::kTimeout;
        case session::WaitOutcome::kRefused:
        case session::WaitOutcome::kEnded:
            ctx.CommandError = false;  // a refusal only says "not this one"
            return Answer::kRefused;
        case session::WaitOutcome::kReply:
            break;
    }
    bool named = ReportedDevice(reply, reported);
    bacnet::FreeReadAccessSpecs(reply);
    return named ? Answer::kDevice : Answer::kOther;
}

}  // namespace

bool ConfirmDeviceIdentity(command::CommandState& ctx, uint32_t instance, const bacnet::BacAddress& address,
                           uint32_t max_apdu) {
    uint32_t reported = bacnet::kWildcardInstance;
    Answer a = AskIdentifier(ctx, address, max_apdu, instance, &reported);
    if (a == Answer::kDevice && reported == instance) return true;
    if (a == Answer::kTimeout || a == Answer::kStopped) return false;
    // A reply that already named another device is the answer; only a refusal or a reply without a
    // Device identifier is asked again with the wildcard.
    if (a != Answer::kDevice) {
        // Not the instance asked for: the wildcard names what is there.
        a = AskIdentifier(ctx, address, max_apdu, bacnet::kWildcardInstance, &reported);
        if (a == Answer::kTimeout || a == Answer::kStopped) return false;
        if (a == Answer::kDevice && reported == instance) return true;
    }
    char where[32];
    FormatIpAddress(address, where, sizeof where);
    // Asking for 1200 at a device that reports 1300 gives "is 1300, not 1200"; two refusals, or no
    // Device identifier, give "is not 1200".
    if (a == Answer::kDevice && reported != bacnet::kWildcardInstance) {
        command::FailCommand(ctx, "Error: The device at %s is %u, not %u", where, reported, instance);
    } else {
        command::FailCommand(ctx, "Error: The device at %s is not %u", where, instance);
    }
    return false;
}

}  // namespace tw::app
