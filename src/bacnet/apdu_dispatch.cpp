/*
 * Turns received NPDUs into calls of the handlers in g_stack.handlers. ProcessReceivedPdu checks
 * the version, decodes the NPDU header (the source may gain a routed network and address) and
 * filters by destination; ApduDispatch then picks a decoder by the PDU-type nibble, which reads
 * the fixed header and looks up the handler by service choice. Requests always reach a handler
 * when one is registered. A reply passes only when TransactionAwaits accepts its invoke ID and
 * source; FreeInvokeId then ends that transaction, which is shared state kept by the transactions
 * module.
 */
#include "bacnet/apdu_dispatch.h"

#include "bacnet/datalink.h"
#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "bacnet/npdu.h"
#include "bacnet/reply_codec.h"
#include "bacnet/stack_state.h"
#include "bacnet/transactions.h"

namespace tw::bacnet {

namespace {

// Flag bits in the low nibble of the first APDU octet; their meaning depends on the PDU type, so
// the Abort server flag reuses bit 0.
constexpr uint8_t kFlagSegmented = 0x08;
constexpr uint8_t kFlagMoreFollows = 0x04;
constexpr uint8_t kFlagSegmentedResponseAccepted = 0x02;
constexpr uint8_t kFlagSentByServer = 0x01;

// Replies (SimpleACK, ComplexACK, Error, Reject, Abort) reach their handlers
// only when they answer a request of ours from the station it went to; the
// rest is dropped unanswered, whatever its invoke ID.

// Services answered with a SimpleACK and with a ComplexACK.
constexpr uint32_t kSimpleAckServices = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 5 | 1u << 8 | 1u << 9 | 1u << 11 |
                                        1u << 15 | 1u << 16 | 1u << 17 | 1u << 19 | 1u << 20 | 1u << 22 |
                                        1u << 25 | 1u << 27 | 1u << 28;
// Bit n set means service choice n is answered this way; the two sets are disjoint and together
// cover choices 0 to 29, so an ACK of the wrong kind for its service is dropped.
constexpr uint32_t kComplexAckServices = 1u << 3 | 1u << 4 | 1u << 6 | 1u << 7 | 1u << 10 | 1u << 12 |
                                         1u << 13 | 1u << 14 | 1u << 18 | 1u << 21 | 1u << 23 | 1u << 24 |
                                         1u << 26 | 1u << 29;
constexpr uint8_t kServicePrivateTransfer = 18;

// The bound keeps the shift below 32 bits, where it would be undefined.
bool InSet(uint32_t set, uint8_t service) { return service < 32 && (set & (1u << service)) != 0; }

// Only the low 3 bits index the table, e.g. code 3 gives 8 segments.
uint8_t MaxSegments(uint8_t code) {
    static constexpr uint8_t kValues[8] = {0, 2, 4, 8, 16, 32, 64, 65};
    return kValues[code & 0x07];
}

// Code 5 gives 1476; codes 6 to 15 give 0.
uint16_t MaxApdu(uint8_t code) {
    static constexpr uint16_t kValues[6] = {50, 128, 206, 480, 1024, 1476};
    return code < 6 ? kValues[code] : 0;
}

// Octet 0 holds type and flags, octet 1 max-segments (high nibble) and max-APDU (low nibble),
// octet 2 the invoke ID; the service choice follows, so 4 octets is the least that reaches it.
void DispatchConfirmedRequest(void* context, const BacAddress& src, const uint8_t* apdu, size_t len) {
    ConfirmedRequestHeader h;
    if (len < 4) return;
    h.segmented_message = (apdu[0] & kFlagSegmented) != 0;
    h.more_follows = (apdu[0] & kFlagMoreFollows) != 0;
    h.segmented_response_accepted = (apdu[0] & kFlagSegmentedResponseAccepted) != 0;
    h.max_segments = MaxSegments(static_cast<uint8_t>(apdu[1] >> 4));
    h.max_apdu = MaxApdu(apdu[1] & 0x0F);
    h.invoke_id = apdu[2];
    size_t pos = 3;
    if (h.segmented_message) {
        // Sequence number and window size push the service choice to octet 5.
        if (len < 6) return;
        h.sequence_number = apdu[3];
        h.proposed_window_size = apdu[4];
        pos = 5;
    }
    uint8_t service = apdu[pos++];
    ConfirmedServiceFn handler =
        service < kConfirmedServiceCount ? g_stack.handlers.ConfirmedServiceTable[service] : nullptr;
    // An unknown or out-of-table service falls back here; with no fallback registered the request
    // goes unanswered.
    if (handler == nullptr) handler = g_stack.handlers.UnrecognizedServiceHandler;
    if (handler != nullptr) handler(context, apdu + pos, len - pos, src, h);
}

// Octet 1 is the service choice; its data start at octet 2 and may be empty.
void DispatchUnconfirmedRequest(void* context, const BacAddress& src, const uint8_t* apdu, size_t len) {
    if (len < 2) return;
    uint8_t service = apdu[1];
    if (service >= kUnconfirmedServiceCount) return;
    UnconfirmedServiceFn handler = g_stack.handlers.UnconfirmedServiceTable[service];
    if (handler != nullptr) handler(context, apdu + 2, len - 2, src);
}

void DispatchSimpleAck(void* context, const BacAddress& src, const uint8_t* apdu, size_t len) {
    if (len < 3) return;
    uint8_t invoke_id = apdu[1];
    uint8_t service = apdu[2];
    // Both checks come before the handler, so a mismatched ACK leaves the transaction allocated.
    if (!InSet(kSimpleAckServices, service) || !TransactionAwaits(invoke_id, src)) return;
    SimpleAckFn handler = g_stack.handlers.AckHandlerTable[service].simple;
    if (handler != nullptr) handler(context, src, invoke_id);
    // Freed even when no handler is registered for the service.
    FreeInvokeId(invoke_id);
}

// A ComplexACK has no max-APDU octet, so the invoke ID sits in octet 1 and the service choice in
// octet 2, or 4 when segmented.
void DispatchComplexAck(void* context, const BacAddress& src, const uint8_t* apdu, size_t len) {
    ComplexAckHeader h;
    if (len < 3) return;
    h.segmented_message = (apdu[0] & kFlagSegmented) != 0;
    h.more_follows = (apdu[0] & kFlagMoreFollows) != 0;
    h.invoke_id = apdu[1];
    size_t pos = 2;
    if (h.segmented_message) {
        if (len < 5) return;
        h.sequence_number = apdu[2];
        h.proposed_window_size = apdu[3];
        pos = 4;
    }
    uint8_t service = apdu[pos++];
    if (!InSet(kComplexAckServices, service) || !TransactionAwaits(h.invoke_id, src)) return;
    ComplexAckFn handler = g_stack.handlers.AckHandlerTable[service].complex;
    if (handler != nullptr) handler(context, apdu + pos, len - pos, src, h);
    FreeInvokeId(h.invoke_id);
}

// One application-tagged Enumerated of 1 to 4 octets; 0 when absent or truncated.
size_t ReadEnumerated(const uint8_t* in, size_t avail, uint32_t* value) {
    // Context tags, lengths 0 or above 4, and a value running past `avail` all return 0; a
    // one-octet header with length 1 plus one value octet returns 2.
    TagHeader tag;
    size_t n = DecodeTagHeader(in, avail, &tag);
    if (n == 0 || tag.context || tag.number != kTagEnumerated || tag.lvt < 1 || tag.lvt > 4 ||
        avail - n < tag.lvt) {
        return 0;
    }
    if (DecodeEnumerated(in + n, avail - n, tag.lvt, value) != tag.lvt) return 0;
    return n + tag.lvt;
}

// Both Enumerated values must decode before the transaction is looked at, so a malformed Error
// leaves the request waiting.
void DispatchError(void* context, const BacAddress& src, const uint8_t* apdu, size_t len) {
    if (len < 3) return;
    uint8_t invoke_id = apdu[1];
    uint8_t service = apdu[2];
    size_t pos = 3;
    // ConfirmedPrivateTransfer-Error wraps class and code in [0].
    if (service == kServicePrivateTransfer && IsOpeningTagNumber(apdu + pos, len - pos, 0)) ++pos;
    uint32_t error_class = 0;
    uint32_t error_code = 0;
    size_t n = ReadEnumerated(apdu + pos, len - pos, &error_class);
    if (n == 0) return;
    pos += n;
    if (ReadEnumerated(apdu + pos, len - pos, &error_code) == 0) return;
    if (!TransactionAwaits(invoke_id, src)) return;
    // Error handlers are indexed by any confirmed service below kConfirmedServiceCount, not by the
    // ACK sets.
    ErrorFn handler = service < kConfirmedServiceCount ? g_stack.handlers.ErrorHandlerTable[service] : nullptr;
    if (handler != nullptr) handler(context, src, invoke_id, error_class, error_code);
    FreeInvokeId(invoke_id);
}

void DispatchReject(void* context, const BacAddress& src, const uint8_t* apdu, size_t len) {
    // Octet 1 is the invoke ID, octet 2 the reject reason, handed on undecoded.
    if (len < 3 || !TransactionAwaits(apdu[1], src)) return;
    if (g_stack.handlers.RejectHandler != nullptr) g_stack.handlers.RejectHandler(context, src, apdu[1], apdu[2]);
    FreeInvokeId(apdu[1]);
}

void DispatchAbort(void* context, const BacAddress& src, const uint8_t* apdu, size_t len) {
    if (len < 3 || !TransactionAwaits(apdu[1], src)) return;
    // Octet 2 carries the abort reason; bit 0 of octet 0 says whether the server aborted.
    bool sent_by_server = (apdu[0] & kFlagSentByServer) != 0;
    if (g_stack.handlers.AbortHandler != nullptr) {
        g_stack.handlers.AbortHandler(context, src, apdu[1], apdu[2], sent_by_server);
    }
    FreeInvokeId(apdu[1]);
}

}  // namespace

void ApduDispatch(void* context, const BacAddress& src, const uint8_t* apdu, size_t len) {
    if (apdu == nullptr || len == 0) return;
    // The mask drops the flag bits, e.g. a first octet of 0x0A selects the confirmed-request path.
    switch (apdu[0] & 0xF0) {
        case kPduConfirmedRequest: DispatchConfirmedRequest(context, src, apdu, len); break;
        case kPduUnconfirmedRequest: DispatchUnconfirmedRequest(context, src, apdu, len); break;
        case kPduSimpleAck: DispatchSimpleAck(context, src, apdu, len); break;
        case kPduComplexAck: DispatchComplexAck(context, src, apdu, len); break;
        case kPduError: DispatchError(context, src, apdu, len); break;
        case kPduReject: DispatchReject(context, src, apdu, len); break;
        case kPduAbort: DispatchAbort(context, src, apdu, len); break;
        default: break;  // Segment-ACK and unknown types
    }
}

void ProcessReceivedPdu(void* context, const BacAddress& src, const uint8_t* pdu, size_t len) {
    // The first NPDU octet is the protocol version and must be 1.
    if (pdu == nullptr || len == 0 || pdu[0] != 1) return;
    BacAddress dest;
    BacAddress source = src;  // a routed source gains its SNET and SADR
    NpduInfo info;
    int offset = DecodeNpdu(pdu, len, &dest, &source, &info);
    // A network-layer message carries no APDU, so it stops here.
    if (offset <= 0 || static_cast<size_t>(offset) > len || info.network_layer_message) return;
    const uint8_t* apdu = pdu + offset;
    size_t apdu_len = len - static_cast<size_t>(offset);
    // This node routes nothing and ignores confirmed requests sent as broadcasts.
    bool for_us = dest.net == 0 ||
                  (dest.net == kGlobalBroadcastNet && apdu_len > 0 && (apdu[0] & 0xF0) != kPduConfirmedRequest);
    // The apdu_len test keeps apdu[0] in bounds for a broadcast; an empty local APDU still passes
    // and ApduDispatch drops it.
    if (for_us) ApduDispatch(context, source, apdu, apdu_len);
}

// The Reject goes back to the source as decoded, routed network included. The buffer holds the
// longest NPDU header plus the 3-octet Reject; when either encoder returns 0, nothing is sent.
void UnrecognizedServiceHandler(void*, const uint8_t*, size_t, const BacAddress& src, const ConfirmedRequestHeader& header) {
    uint8_t pdu[kMaxNpduHeader + 3];
    NpduInfo info;  // no reply expected, normal priority
    size_t n = EncodeNpdu(pdu, sizeof pdu, &src, nullptr, info);
    if (n == 0) return;
    size_t k = EncodeRejectPdu(pdu + n, sizeof pdu - n, header.invoke_id, kRejectUnrecognizedService);
    if (k != 0) DatalinkSend(src, pdu, n + k);
}

}  // namespace tw::bacnet
