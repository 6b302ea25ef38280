// Find Devices: an unranged Who-Is, twice, and a device list of every
// instance that answers with I-Am.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/dialog_view.h"
#include "bacnet/bac_address.h"

namespace tw::app {

constexpr int kSearchCycles = 20;
constexpr uint32_t kSearchCycleMs = 100;
constexpr size_t kMaxAnnounced = 256;

struct DiscoveryState {
    bool NewDeviceFlag = false;
    char AnnouncedInstanceText[11] = {};  // the most recent accepted I-Am, "%u"
    bool WhoIsPending = false;
    // Every announcement since the last search cycle looked, so that a burst
    // of answers is listed whole and not one per cycle.
    uint32_t announced[kMaxAnnounced] = {};
    size_t announced_count = 0;
};

extern DiscoveryState discovery;

// Unconfirmed-service handler for I-Am: records the binding and, for any
// device but this program's own, the announcement.
void HandleIAm(const uint8_t* data, size_t len, const bacnet::BacAddress& src);

// Handler of the Find Devices button.
void FindDevices(DialogView& view);

}  // namespace tw::app
