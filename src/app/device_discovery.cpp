#include "app/device_discovery.h"

#include <cstdio>
#include <string>

#include "app/command_driver.h"
#include "bacnet/address_cache.h"
#include "bacnet/client_services.h"
#include "bacnet/limits.h"
#include "bacnet/local_device.h"
#include "bacnet/platform_socket.h"
#include "command/command_state.h"
#include "session/network_wait.h"
#include "app/command.h"

namespace tw::app {

void HandleIAm(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src) {
    bacnet::IAmData iam;
    if (bacnet::DecodeIAm(data, len, &iam) < 0) return;
    // The wildcard instance is no device of its own: every device answers to it.
    if (iam.device_instance == bacnet::kWildcardInstance) return;
    bacnet::AddAddress(iam.device_instance, iam.max_apdu, src);
    if (context == nullptr) return;  // no command to tell
    Command& ctx = static_cast<Command&>(*static_cast<command::CommandState*>(context));
    snprintf(ctx.discovery.AnnouncedInstanceText, sizeof ctx.discovery.AnnouncedInstanceText, "%u",
             iam.device_instance);
    if (iam.device_instance == bacnet::LocalDeviceInstance()) return;
    ctx.discovery.NewDeviceFlag = true;
    if (ctx.discovery.announced_count < kMaxAnnounced) {
        ctx.discovery.announced[ctx.discovery.announced_count++] = {iam.device_instance, src};
    }
}

namespace {

// Lists every device announced since the last look; the status line shows
// the last one added.
void ListAnnounced(Command& ctx, DialogView& view) {
    if (!ctx.discovery.NewDeviceFlag) return;
    for (size_t i = 0; i < ctx.discovery.announced_count; ++i) {
        const DiscoveryState::Announcement& a = ctx.discovery.announced[i];
        ctx.discovery.found.emplace(a.instance, a.address);
        std::string text = std::to_string(a.instance);
        if (!view.DeviceListContains(text)) {
            view.AddDevice(text);
            view.ShowStatus(text);
        }
    }
    ctx.discovery.announced_count = 0;
    ctx.discovery.NewDeviceFlag = false;
}

}  // namespace

void FindDevices(Command& ctx, DialogView& view) {
    view.ClearDeviceList();
    view.EnableDeviceButtons(false);
    ctx.discovery.found.clear();
    // An announcement heard before the search (while another command waited)
    // is listed by it too, the most recent one only.
    if (ctx.discovery.announced_count > 1) {
        ctx.discovery.announced[0] = ctx.discovery.announced[ctx.discovery.announced_count - 1];
        ctx.discovery.announced_count = 1;
    }
    ListAnnounced(ctx, view);

    // The window is kept by the clock, not by counting waits: on a busy
    // network every wait ends early, and answers that trickle in late must
    // still be heard. Each turn handles one datagram or reaches the next
    // moment of the window, so the turn bound only limits a flood.
    ProgressSink* sink = ctx.progress_sink;
    const uint64_t start = bacnet::NowMs();
    bacnet::SendWhoIs();
    ctx.discovery.WhoIsPending = true;
    for (int turn = 0; turn < session::kMaxDatagramsPerWait && !command::stop_requested; ++turn) {
        const uint64_t elapsed = bacnet::NowMs() - start;
        if (elapsed >= kSearchMs) break;
        if (ctx.discovery.WhoIsPending && elapsed >= kSecondWhoIsMs) {
            ctx.discovery.WhoIsPending = false;
            bacnet::SendWhoIs();
        }
        if (sink != nullptr) sink->Progress("search", static_cast<int>(elapsed), static_cast<int>(kSearchMs));
        // Waits of at most one step, so that a face's progress moves evenly.
        const uint64_t until = ctx.discovery.WhoIsPending ? kSecondWhoIsMs : kSearchMs;
        const uint64_t left = until > elapsed ? until - elapsed : 0;
        session::ReceiveAndProcess(ctx, static_cast<uint32_t>(left < kSearchStepMs ? left : kSearchStepMs));
        ListAnnounced(ctx, view);
    }
    ctx.discovery.WhoIsPending = false;
    if (sink != nullptr && !command::stop_requested) {
        sink->Progress("search", static_cast<int>(kSearchMs), static_cast<int>(kSearchMs));
    }

    if (view.DeviceCount() == 0) return;
    view.SelectDevice(0);
    view.EnableDeviceButtons(true);
}

bool FoundDeviceAddress(Command& ctx, uint32_t instance, bacnet::BacAddress* address) {
    auto it = ctx.discovery.found.find(instance);
    if (it == ctx.discovery.found.end()) return false;
    *address = it->second;
    return true;
}

}  // namespace tw::app
