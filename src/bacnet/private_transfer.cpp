/*
 * Builds ConfirmedPrivateTransfer requests and reads the fixed fields of their ACKs. The encoder
 * writes the request header and then appends each tagged field, returning 0 as soon as one does
 * not fit. The decoder returns a pointer into the caller's buffer rather than a copy, so the
 * parameters stay valid only as long as that buffer.
 */
#include "bacnet/private_transfer.h"

#include <cstring>

#include "bacnet/encoding.h"
#include "bacnet/reply_codec.h"

namespace tw::bacnet {

size_t EncodePrivateTransfer(uint8_t* out, size_t cap, uint8_t invoke_id, const PrivateTransferData& data) {
    // The four-octet header is written without checking its result, so a cap below 4 is refused
    // here.
    if (out == nullptr || cap < 4) return 0;
    size_t n = EncodeConfirmedRequestHeader(out, cap, invoke_id, kServiceConfirmedPrivateTransfer);
    size_t k = EncodeContextUnsigned(out + n, cap - n, 0, data.vendor_id);
    if (k == 0) return 0;
    n += k;
    k = EncodeContextUnsigned(out + n, cap - n, 1, data.service_number);
    if (k == 0) return 0;
    n += k;
    k = EncodeOpeningTag(out + n, cap - n, 2);
    if (k == 0) return 0;
    n += k;
    // Comparing against the remaining room rather than adding to n keeps the check from
    // overflowing.
    if (data.parameters_len > cap - n) return 0;
    if (data.parameters_len > 0) memcpy(out + n, data.parameters, data.parameters_len);
    n += data.parameters_len;
    k = EncodeClosingTag(out + n, cap - n, 2);
    if (k == 0) return 0;
    return n + k;
}

int DecodePrivateTransferAck(const uint8_t* in, size_t len, PrivateTransferData* data) {
    if (in == nullptr || data == nullptr) return -1;
    size_t pos = 0;
    TagHeader h;
    size_t hs = DecodeTagHeader(in, len, &h);
    if (hs == 0 || !h.context || h.opening || h.closing || h.number != 0) return -1;
    pos += hs;
    uint32_t vendor = 0;
    size_t vs = DecodeUnsigned(in + pos, len - pos, h.lvt, &vendor);
    // Values wider than four octets are refused, after DecodeUnsigned has read them.
    if (vs == 0 || h.lvt > 4) return -1;
    pos += vs;
    hs = DecodeTagHeader(in + pos, len - pos, &h);
    if (hs == 0 || !h.context || h.opening || h.closing || h.number != 1) return -1;
    pos += hs;
    uint32_t service = 0;
    vs = DecodeUnsigned(in + pos, len - pos, h.lvt, &service);
    if (vs == 0 || h.lvt > 4) return -1;
    pos += vs;
    if (!IsOpeningTagNumber(in + pos, len - pos, 2)) return -1;
    // Opening tag 2 takes one octet.
    pos += 1;
    // The last octet is taken as closing tag 2 without looking at it.
    if (len < pos + 1) return -1;
    data->vendor_id = static_cast<uint16_t>(vendor);
    data->service_number = service;
    data->parameters = in + pos;
    // Example: with len 20 and pos 10, the parameters are the 9 octets from in+10, and octet 19
    // counts as the closing tag.
    data->parameters_len = len - pos - 1;
    return static_cast<int>(pos);
}

}  // namespace tw::bacnet
