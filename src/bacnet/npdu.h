// NPDU header (ASHRAE 135 clause 6) on the way out and in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"

namespace tw::bacnet {

// Network message type after decoding an NPDU that carries an APDU.
constexpr uint16_t kNoNetworkMessage = 256;

struct NpduInfo {
    uint8_t protocol_version = 1;
    bool data_expecting_reply = false;
    bool network_layer_message = false;
    uint8_t priority = 0;                           // 0-3; 0 normal
    uint16_t network_message_type = kNoNetworkMessage;
    uint16_t vendor_id = 0;                         // proprietary network messages (type 0x80+)
    uint8_t hop_count = 255;
};

// Writes the header into `out` (room for `cap` octets); the caller appends the
// APDU. `dest` and `src` may be null. Returns the header length, or 0 when it
// does not fit, `out` is null, a remote address length is above 7 or a
// network-layer message type is above 255.
size_t EncodeNpdu(uint8_t* out, size_t cap, const BacAddress* dest, const BacAddress* src,
                  const NpduInfo& info);

// Reads the header from the `len` octets of `in`. Fills the network fields of
// `dest` and `src` (either may be null; their MAC is left as it was) and
// `info`. Returns the offset of the APDU, or -1 for a malformed or truncated
// header (a DLEN or SLEN above 7 included), in which case nothing is written.
int DecodeNpdu(const uint8_t* in, size_t len, BacAddress* dest, BacAddress* src, NpduInfo* info);

}  // namespace tw::bacnet
