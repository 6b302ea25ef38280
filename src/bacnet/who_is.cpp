// Who-Is (unconfirmed service 8), unranged or limited to a range of device
// instances, always to the global broadcast.
#include "bacnet/client_services.h"
#include "bacnet/confirmed_sender.h"
#include "bacnet/datalink.h"
#include "bacnet/encoding.h"

namespace tw::bacnet {

namespace {

void SendWhoIsTo(bool ranged, uint32_t low, uint32_t high) {
    uint8_t apdu[16];
    size_t n = EncodeWhoIs(apdu, sizeof apdu, ranged, low, high);
    if (n == 0) return;
    // Broadcast MAC and own port, network 65535: the NPDU carries DNET 0xFFFF,
    // DLEN 0 and the hop count.
    BacAddress dest;
    DatalinkGetBroadcastAddress(&dest);
    dest.net = kGlobalBroadcastNet;
    dest.len = 0;
    SendUnconfirmedRequest(dest, apdu, n);
}

}  // namespace

size_t EncodeWhoIs(uint8_t* out, size_t cap, bool ranged, uint32_t low, uint32_t high) {
    if (out == nullptr || cap < 2) return 0;
    if (ranged && (low > kWildcardInstance || high > kWildcardInstance || low > high)) return 0;
    out[0] = 0x10;  // unconfirmed request
    out[1] = kServiceWhoIs;
    size_t n = 2;
    if (!ranged) return n;
    size_t k = EncodeContextUnsigned(out + n, cap - n, 0, low);
    if (k == 0) return 0;
    n += k;
    k = EncodeContextUnsigned(out + n, cap - n, 1, high);
    if (k == 0) return 0;
    return n + k;
}

void SendWhoIs() { SendWhoIsTo(false, 0, 0); }

void SendWhoIsRange(uint32_t low, uint32_t high) { SendWhoIsTo(true, low, high); }

}  // namespace tw::bacnet
