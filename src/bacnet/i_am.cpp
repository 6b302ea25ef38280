// I-Am (unconfirmed service 0): the encoder and the decoder of device discovery.
#include "bacnet/client_services.h"
#include "bacnet/encoding.h"

namespace tw::bacnet {

namespace {

// One application-tagged item of `tag` with 1 to 4 content octets (exactly 4
// for an object identifier) at `in + *pos`; advances *pos past it.
bool ReadApplicationItem(const uint8_t* in, size_t len, size_t* pos, uint8_t tag, uint32_t* content_len) {
    // The content length is checked against what remains, so the caller can decode content_len
    // octets at *pos without further bounds checks. *pos moves only on success.
    TagHeader h;
    size_t hs = DecodeTagHeader(in + *pos, len - *pos, &h);
    if (hs == 0 || h.context || h.number != tag || h.lvt < 1 || h.lvt > 4) return false;
    if (tag == kTagObjectId && h.lvt != 4) return false;
    if (h.lvt > len - *pos - hs) return false;
    *pos += hs;
    *content_len = h.lvt;
    return true;
}

// Decodes the item's 1 to 4 content octets as unsigned; enumerated items are read this way too.
bool ReadUnsignedItem(const uint8_t* in, size_t len, size_t* pos, uint8_t tag, uint32_t* value) {
    uint32_t n = 0;
    if (!ReadApplicationItem(in, len, pos, tag, &n)) return false;
    if (DecodeUnsigned(in + *pos, len - *pos, n, value) != n) return false;
    *pos += n;
    return true;
}

}  // namespace

// Builds the APDU: unconfirmed-request octet, service choice, then the device object id, max APDU,
// segmentation and vendor id as application items. Any item that does not fit makes the whole
// result 0.
size_t EncodeIAm(uint8_t* out, size_t cap, uint32_t device_instance, uint32_t max_apdu, uint8_t segmentation,
                 uint16_t vendor_id) {
    if (out == nullptr || cap < 2) return 0;
    out[0] = 0x10;  // unconfirmed request
    out[1] = kServiceIAm;
    size_t n = 2;
    size_t k = EncodeApplicationObjectId(out + n, cap - n, kObjectTypeDevice, device_instance);
    if (k == 0) return 0;
    n += k;
    k = EncodeApplicationUnsigned(out + n, cap - n, max_apdu);
    if (k == 0) return 0;
    n += k;
    k = EncodeApplicationEnumerated(out + n, cap - n, segmentation);
    if (k == 0) return 0;
    n += k;
    k = EncodeApplicationUnsigned(out + n, cap - n, vendor_id);
    if (k == 0) return 0;
    return n + k;
}

// Reads the four I-Am items in order and returns the octets used, or -1. Rejects a non-device
// object id, segmentation 4 or above, and a vendor id above 65535. *out is written only after
// every item passes.
int DecodeIAm(const uint8_t* data, size_t len, IAmData* out) {
    if (data == nullptr || out == nullptr || len == 0) return -1;
    size_t pos = 0;
    uint32_t n = 0;
    if (!ReadApplicationItem(data, len, &pos, kTagObjectId, &n)) return -1;
    uint32_t type = 0;
    uint32_t instance = 0;
    if (DecodeObjectId(data + pos, len - pos, n, &type, &instance) != n || type != kObjectTypeDevice) return -1;
    pos += n;
    IAmData d;
    d.device_instance = instance;
    if (!ReadUnsignedItem(data, len, &pos, kTagUnsigned, &d.max_apdu)) return -1;
    uint32_t segmentation = 0;
    if (!ReadUnsignedItem(data, len, &pos, kTagEnumerated, &segmentation) || segmentation >= 4) return -1;
    uint32_t vendor = 0;
    if (!ReadUnsignedItem(data, len, &pos, kTagUnsigned, &vendor) || vendor > 65535) return -1;
    d.segmentation = static_cast<uint8_t>(segmentation);
    d.vendor_id = static_cast<uint16_t>(vendor);
    *out = d;
    // Octets after the vendor id are not read, so the return value can be less than len.
    return static_cast<int>(pos);
}

}  // namespace tw::bacnet
