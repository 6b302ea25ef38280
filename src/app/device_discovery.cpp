#include "app/device_discovery.h"

#include <cstdio>
#include <string>

#include "bacnet/address_cache.h"
#include "bacnet/client_services.h"
#include "bacnet/limits.h"
#include "bacnet/local_device.h"
#include "command/command_state.h"
#include "transfer/network_turn.h"

namespace tw::app {

DiscoveryState discovery;

namespace {
// Datagrams handled in one cycle after its first, at most: a flood cannot
// stretch a search.
constexpr int kMaxExtraPerCycle = 64;
}  // namespace

void HandleIAm(const uint8_t* data, size_t len, const bacnet::BacAddress& src) {
    bacnet::IAmData iam;
    if (bacnet::DecodeIAm(data, len, &iam) < 0) return;
    // The wildcard instance is no device of its own: every device answers to it.
    if (iam.device_instance == bacnet::kWildcardInstance) return;
    snprintf(discovery.AnnouncedInstanceText, sizeof discovery.AnnouncedInstanceText, "%u", iam.device_instance);
    bacnet::AddAddress(iam.device_instance, iam.max_apdu, src);
    if (iam.device_instance == bacnet::LocalDeviceInstance()) return;
    discovery.NewDeviceFlag = true;
    if (discovery.announced_count < kMaxAnnounced) discovery.announced[discovery.announced_count++] = iam.device_instance;
}

void FindDevices(DialogView& view) {
    view.ClearDeviceList();
    discovery.WhoIsPending = true;
    view.EnableDeviceButtons(false);
    // An announcement heard before the search (while another command waited)
    // is listed by it too, the most recent one only.
    if (discovery.announced_count > 1) {
        discovery.announced[0] = discovery.announced[discovery.announced_count - 1];
        discovery.announced_count = 1;
    }

    for (int cycle = 0; cycle < kSearchCycles && !command::stop_requested; ++cycle) {
        if (cycle == 10) discovery.WhoIsPending = true;
        if (transfer::ReceiveAndProcess(kSearchCycleMs)) {
            for (int i = 0; i < kMaxExtraPerCycle && transfer::ReceiveAndProcess(0); ++i) {
            }
        }
        if (discovery.WhoIsPending) {
            discovery.WhoIsPending = false;
            bacnet::SendWhoIs();
        }
        if (discovery.NewDeviceFlag) {
            for (size_t i = 0; i < discovery.announced_count; ++i) {
                std::string text = std::to_string(discovery.announced[i]);
                if (!view.DeviceListContains(text)) {
                    view.AddDevice(text);
                    view.ShowStatus(text);
                }
            }
            discovery.announced_count = 0;
            discovery.NewDeviceFlag = false;
        }
    }

    if (view.DeviceCount() == 0) return;
    view.SelectDevice(0);
    view.EnableDeviceButtons(true);
}

}  // namespace tw::app
