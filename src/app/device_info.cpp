/*
 * Reads a fixed list of Device properties one at a time and builds a box of labelled lines for the
 * dialog. GetDeviceInfo finds the device's address through the address cache. For each step,
 * ReadDeviceProperty drains stale datagrams, sends a ReadProperty, waits for the reply and has
 * FormatPropertyValue render the value into the DeviceInfoState text that every step shares. The
 * box is redrawn after each line that succeeds, and the first failure ends the list with that
 * step's failure text as the status.
 */
#include "app/device_info.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bacnet/address_cache.h"
#include "bacnet/client_services.h"
#include "bacnet/device_text.h"
#include "bacnet/limits.h"
#include "bacnet/platform_socket.h"
#include "command/command_state.h"
#include "session/network_wait.h"
#include "session/reply_wait.h"

namespace tw::app {

namespace {

constexpr uint32_t kReadWaitMs = 100;
constexpr uint32_t kDrainMs = 100;

// One line of the box: the property to read, its label, and the status shown if it fails.
struct InfoStep {
    uint32_t property;
    const char* line;     // the line's text before the value
    const char* failure;  // status text when the read fails
};

// The order here is the order of the lines in the box.
const InfoStep kSteps[] = {
    {77, "Name: ", "Error reading Device Name"},
    {121, "Vendor NAme: ", "Error reading Vendor Name"},
    {70, "Model Name: ", "Error reading Model Name"},
    {44, "Firmware Revision: ", "Error reading Firmware Revision"},
    {12, "App Version: ", "Error reading Application Software Version"},
    {57, "Time: ", "Error reading Time"},
    {56, "Date: ", "Error reading Date"},
};


}  // namespace

// Strings, dates and times each need the matching value tag; any other property or tag leaves the
// text as it was and returns false.
bool FormatPropertyValue(bacnet::PropertyReference* reference, DeviceInfoState& info) {
    if (reference == nullptr) return false;
    bool known = false;
    const bacnet::AppValue* v = reference->value;
    switch (reference->property) {
        case 12:
        case 28:
        case 44:
        case 70:
        case 77:
        case 121:
            if (v != nullptr && v->tag == bacnet::kTagCharacterString) {
                // UTF-8 with control characters escaped: a CR LF from the
                // device must not add a line of its own to the box.
                bacnet::DeviceTextToUtf8(v->value.character_string, info.PropertyValueText,
                                         kPropertyValueTextSize, nullptr);
                known = true;
            }
            break;
        case 56:
            // Dates are shown day first, then month, then the four-digit year.
            if (v != nullptr && v->tag == bacnet::kTagDate) {
                const bacnet::BacDate& d = v->value.date;
                snprintf(info.PropertyValueText, kPropertyValueTextSize, "%02d/%02d/%04d", d.day, d.month,
                         d.year);
                known = true;
            }
            break;
        case 57:
            if (v != nullptr && v->tag == bacnet::kTagTime) {
                const bacnet::BacTime& t = v->value.time;
                snprintf(info.PropertyValueText, kPropertyValueTextSize, "%02d:%02d:%02d", t.hour, t.minute,
                         t.second);
                known = true;
            }
            break;
        default:
            break;
    }
    // The value list is freed in every case, and the reference keeps no pointer to it.
    bacnet::FreeValueList(reference->value);
    reference->value = nullptr;
    return known;
}

bool ReadDeviceProperty(command::CommandState& ctx, const bacnet::BacAddress& dest, uint32_t device_instance,
                        uint16_t max_apdu, uint32_t property, DeviceInfoState& info) {
    // Draining first keeps a late reply to an earlier read from being taken for this one.
    session::DrainSocket(ctx, kDrainMs);
    uint64_t previous_second = bacnet::NowMs() / 1000;
    ctx.CommandError = false;
    uint8_t invoke_id =
        bacnet::SendReadProperty(dest, bacnet::kObjectTypeDevice, device_instance, property, bacnet::kNoArrayIndex, max_apdu);
    if (invoke_id == 0) return false;
    bacnet::ReadAccessSpec* reply = nullptr;
    session::WaitOutcome outcome = session::AwaitReply(ctx, invoke_id, kReadWaitMs, &previous_second, &reply);
    if (outcome != session::WaitOutcome::kReply) return false;
    bool formatted = false;
    for (bacnet::ReadAccessSpec* access = reply; access != nullptr; access = access->next) {
        for (bacnet::PropertyReference* ref = access->properties; ref != nullptr; ref = ref->next) {
            // The call comes before the ||, so every reference is formatted and freed even after
            // one has succeeded.
            formatted = FormatPropertyValue(ref, info) || formatted;
        }
    }
    bacnet::FreeReadAccessSpecs(reply);
    // A reply without a value of the property's kind shows nothing usable.
    return formatted;
}

void GetDeviceInfo(command::CommandState& ctx, DialogView& view, uint32_t device_instance) {
    view.SetBusy(true);
    uint32_t max_apdu = 0;
    bacnet::BacAddress dest;
    // An unbound device leaves the box and the status as they were.
    if (!bacnet::BindRequest(device_instance, &max_apdu, &dest)) {
        view.SetBusy(false);
        return;
    }
    DeviceInfoState info;
    std::string box;
    const char* status = "Device read ok";
    for (size_t i = 0; i < sizeof kSteps / sizeof kSteps[0]; ++i) {
        const InfoStep& step = kSteps[i];
        if (!ReadDeviceProperty(ctx, dest, device_instance, static_cast<uint16_t>(max_apdu), step.property, info)) {
            // Only a failure on the first read clears the box; a later failure keeps the lines
            // read so far.
            if (i == 0) view.SetDeviceInfo("");
            status = step.failure;
            break;
        }
        std::string line = std::string(step.line) + info.PropertyValueText;
        // Lines are joined by CR LF.
        box = i == 0 ? line : box + "\r\n" + line;
        view.SetDeviceInfo(box);
    }
    view.ShowStatus(status);
    view.SetBusy(false);
}

}  // namespace tw::app
