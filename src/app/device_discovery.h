// Find Devices: an unranged Who-Is, twice, and a device list of every
// instance that answers with I-Am.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "app/dialog_view.h"
#include "bacnet/bac_address.h"

namespace tw::app {

struct Command;

// A search is a window by the monotonic clock: the first Who-Is at once, the
// second at 1 s, and every datagram that arrives until 2 s handled.
constexpr uint32_t kSearchMs = 2000;
constexpr uint32_t kSecondWhoIsMs = 1000;
// Longest single wait of a search (the progress it reports moves by this).
constexpr uint32_t kSearchStepMs = 100;
constexpr size_t kMaxAnnounced = 256;

struct DiscoveryState {
    bool NewDeviceFlag = false;
    char AnnouncedInstanceText[11] = {};  // the most recent accepted I-Am, "%u"
    bool WhoIsPending = false;  // the second Who-Is of the search is still to go
    // Every announcement since the search last looked (it looks after each
    // datagram, so this rarely holds more than one).
    struct Announcement {
        uint32_t instance = 0;
        bacnet::BacAddress address;
    };
    Announcement announced[kMaxAnnounced] = {};
    size_t announced_count = 0;
    // Where each device of the last search answered from. The address cache
    // holds 255 bindings; a site may have more controllers than that.
    std::map<uint32_t, bacnet::BacAddress> found;
};

// Unconfirmed-service handler for I-Am: records the binding and, for any
// device but this program's own, the announcement in the command that waits.
// `context`: the app::Command of that command (as its command::CommandState*),
// or null.
void HandleIAm(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src);

// Handler of the Find Devices button.
void FindDevices(Command& ctx, DialogView& view);

// The address a device of the last search answered from; false when the
// search did not list it.
bool FoundDeviceAddress(Command& ctx, uint32_t instance, bacnet::BacAddress* address);

}  // namespace tw::app
