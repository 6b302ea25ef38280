/*
 * Answers requests for the simulated controller: it decides whether a request gets a reply under
 * the silence faults, logs one line per request, and wraps each reply APDU in an NPDU sent back
 * over the datalink. Every Send helper encodes one APDU into a small local buffer and hands it to
 * SendReplyApdu, which sends nothing when encoding produced 0 octets or when NPDU and APDU
 * together exceed one PDU. SendComplexAck also holds the reply to the requester's max APDU and
 * turns a longer ACK into an Abort. FindClosingTag and DecodeWritePropertyRequest parse a
 * WriteProperty request and locate its value octets without decoding them.
 */
#include "sim_reply.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "bacnet/apdu_dispatch.h"
#include "bacnet/client_services.h"
#include "bacnet/confirmed_sender.h"
#include "bacnet/datalink.h"
#include "bacnet/encoding.h"
#include "bacnet/enum_text.h"
#include "bacnet/limits.h"
#include "bacnet/npdu.h"
#include "bacnet/reply_codec.h"
#include "bacnet/tagged_fields.h"
#include "sim_device.h"
#include "sim_property.h"

namespace tw::sim {

ReplyState g_replies;

void SendReplyApdu(const bacnet::BacAddress& dest, const uint8_t* apdu, size_t length) {
    // Zero length is how the encoders report failure, so nothing is sent.
    if (length == 0) return;
    uint8_t pdu[bacnet::kMaxPdu];
    bacnet::NpduInfo info;  // no reply expected, normal priority
    size_t n = bacnet::EncodeNpdu(pdu, sizeof pdu, &dest, nullptr, info);
    // Dropped when the NPDU did not encode or the APDU does not fit behind it.
    if (n == 0 || length > sizeof pdu - n) return;
    memcpy(pdu + n, apdu, length);
    bacnet::DatalinkSend(dest, pdu, n + length);
}

bool TakeAnswerTurn(bool confirmed) {
    const Faults& f = g_device.faults;
    if (f.silent) return false;
    // A negative silent_after turns the limit off. With 2, the first two confirmed requests see
    // counts 0 and 1 and are answered; the third sees 2 and is not. Unconfirmed requests are never
    // counted but fall silent too once the limit is reached.
    if (f.silent_after >= 0 && g_replies.confirmed_answered >= static_cast<uint64_t>(f.silent_after)) return false;
    if (confirmed) ++g_replies.confirmed_answered;
    return true;
}

void LogRequest(bool answered, const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // The text is cut at 255 characters; each line starts with the device instance.
    printf("%u: %s%s\n", g_device.instance, text, answered ? "" : " (ignored)");
    fflush(stdout);
}

const char* ObjectTypeText(uint32_t object_type) {
    return bacnet::EnumText(bacnet::kObjectTypeNames, object_type, bacnet::kObjectTypeProprietaryFrom);
}

void PropertyText(uint32_t property, uint32_t array_index, char* out, size_t cap) {
    const char* name = nullptr;
    for (const bacnet::EnumPair* p = bacnet::kPropertyNames; p->text != nullptr; ++p) {
        if (p->value == property) {
            name = p->text;
            break;
        }
    }
    // A property missing from the table is printed as its number.
    int n = name != nullptr ? snprintf(out, cap, "%s", name) : snprintf(out, cap, "%u", property);
    // The index is added only when the name fit: object-list with index 3 gives "object-list[3]",
    // a truncated name gets none.
    if (array_index != bacnet::kNoArrayIndex && n >= 0 && static_cast<size_t>(n) < cap) {
        snprintf(out + n, cap - static_cast<size_t>(n), "[%u]", array_index);
    }
}

void SendSimpleAck(const bacnet::BacAddress& dest, uint8_t invoke_id, uint8_t service) {
    uint8_t apdu[3];
    SendReplyApdu(dest, apdu, bacnet::EncodeSimpleAck(apdu, sizeof apdu, invoke_id, service));
}

void SendErrorPdu(const bacnet::BacAddress& dest, uint8_t invoke_id, uint8_t service, uint32_t error_class,
                  uint32_t error_code) {
    uint8_t apdu[16];
    SendReplyApdu(dest, apdu, bacnet::EncodeErrorPdu(apdu, sizeof apdu, invoke_id, service, error_class, error_code));
}

void SendReject(const bacnet::BacAddress& dest, uint8_t invoke_id, uint8_t reason) {
    uint8_t apdu[3];
    SendReplyApdu(dest, apdu, bacnet::EncodeRejectPdu(apdu, sizeof apdu, invoke_id, reason));
}

void SendAbort(const bacnet::BacAddress& dest, uint8_t invoke_id, uint8_t reason) {
    uint8_t apdu[3];
    SendReplyApdu(dest, apdu, bacnet::EncodeAbortPdu(apdu, sizeof apdu, invoke_id, reason));
}

void SendComplexAck(const bacnet::BacAddress& dest, const bacnet::ConfirmedRequestHeader& header, const uint8_t* apdu,
                    size_t length) {
    // An unknown max-APDU code is taken as the smallest size.
    size_t limit = header.max_apdu == 0 ? 50 : header.max_apdu;
    // Limit clamped to this side's largest APDU.
    if (limit > bacnet::kMaxApdu) limit = bacnet::kMaxApdu;
    if (length > limit) {
        SendAbort(dest, header.invoke_id, kAbortSegmentationNotSupported);
        return;
    }
    SendReplyApdu(dest, apdu, length);
}

void BroadcastIAm() {
    uint8_t apdu[32];
    size_t n =
        bacnet::EncodeIAm(apdu, sizeof apdu, g_device.instance, kMaxApduAccepted, kNoSegmentation, kVendorIdentifier);
    if (n == 0) return;
    bacnet::BacAddress dest;
    bacnet::DatalinkGetBroadcastAddress(&dest);
    // Network set to global broadcast with an empty MAC.
    dest.net = bacnet::kGlobalBroadcastNet;
    dest.len = 0;
    bacnet::SendUnconfirmedRequest(dest, apdu, n);
}

bool FindClosingTag(const uint8_t* in, size_t len, size_t* pos, uint8_t tag, size_t* end) {
    size_t p = *pos;
    // Counts opening tags entered below the starting level; a closing tag at depth 0 must be
    // `tag`, else the walk fails. For [3] [0]{..} [0] [3], depth goes 1 then 0, and the second
    // closing tag ends the walk.
    int depth = 0;
    while (p < len) {
        bacnet::TagHeader h;
        size_t k = bacnet::DecodeTagHeader(in + p, len - p, &h);
        if (k == 0) return false;
        if (h.closing) {
            if (depth == 0) {
                if (h.number != tag) return false;
                *end = p;
                *pos = p + k;
                return true;
            }
            --depth;
            p += k;
            continue;
        }
        if (h.opening) {
            ++depth;
            p += k;
            continue;
        }
        // An application Boolean carries its value in the tag, with no content.
        size_t content = (!h.context && h.number == bacnet::kTagBoolean) ? 0 : h.lvt;
        // Content longer than the octets left makes the walk fail.
        if (content > len - p - k) return false;
        p += k + content;
    }
    return false;
}

bool RefuseUnusableRequest(const char* service, bool answered, const bacnet::ConfirmedRequestHeader& header,
                           uint8_t reject_reason, const bacnet::BacAddress& src) {
    // A usable request returns false with nothing logged, so the caller writes the log line.
    if (!header.segmented_message && reject_reason == 0) return false;
    LogRequest(answered, "%s %s", service, header.segmented_message ? "segmented" : "malformed");
    if (!answered) return true;
    if (header.segmented_message) {
        SendAbort(src, header.invoke_id, kAbortSegmentationNotSupported);
    } else {
        SendReject(src, header.invoke_id, reject_reason);
    }
    return true;
}

uint8_t DecodeWritePropertyRequest(const uint8_t* data, size_t len, WritePropertyRequest* r) {
    *r = WritePropertyRequest{};
    if (len == 0) return kRejectMissingRequiredParameter;
    size_t pos = 0;
    if (!bacnet::ReadContextObjectId(data, len, &pos, 0, &r->type, &r->instance) ||
        !bacnet::ReadContextUnsigned(data, len, &pos, 1, &r->property)) {
        return kRejectInvalidTag;
    }
    // The optional array index; when absent it stays kNoArrayIndex.
    bacnet::ReadContextUnsigned(data, len, &pos, 2, &r->index);
    bool opened = bacnet::ReadOpeningTag(data, len, &pos, 3);
    // The values start right behind the opening tag 3; without that tag the request is rejected.
    r->values = pos;
    if (!opened || !FindClosingTag(data, len, &pos, 3, &r->values_end)) return kRejectInvalidTag;
    // The optional priority [4]; any octet left after it is too many arguments.
    bacnet::ReadContextUnsigned(data, len, &pos, 4, &r->priority);
    return pos == len ? 0 : kRejectTooManyArguments;
}

}  // namespace tw::sim
