// ReadProperty and ReadPropertyMultiple, as the controller serves them.
#include <cstring>

#include "bacnet/apdu_dispatch.h"
#include "bacnet/client_services.h"
#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "bacnet/reply_codec.h"
#include "bacnet/tagged_fields.h"
#include "sim_device.h"
#include "sim_handlers.h"
#include "sim_property.h"
#include "sim_reply.h"

namespace tw::sim {

namespace {

// Capacity of the local list that "all" or "required" expands into; ObjectPropertyList is given
// this cap, so properties beyond it are left out of the ACK.
constexpr size_t kMaxListedProperties = 64;

// Appends what `encode` wrote; false when it did not fit.
bool Append(size_t written, size_t* n) {
    // The encoders report a lack of room as 0 octets written, so zero is taken as failure and *n
    // stays as it was.
    if (written == 0) return false;
    *n += written;
    return true;
}

// One property result of a ReadPropertyMultiple-ACK: [2] property, [3] index,
// then [4] value or [5] error. False when it does not fit; an Abort of the
// property read is handed back through *abort.
bool AppendPropertyResult(uint8_t* ack, size_t cap, size_t* n, uint32_t object_type, uint32_t instance,
                          uint32_t property, uint32_t array_index, ReadResult* abort) {
    // Scratch for one property's value, shared by every call; the value's length is known only
    // after the read, so it is encoded here and copied behind the opening tag 4 once it is known
    // to fit.
    static uint8_t value[bacnet::kMaxApdu];
    if (!Append(bacnet::EncodeContextEnumerated(ack + *n, cap - *n, 2, property), n)) return false;
    // Context tag 3 is written only when the request named an array index.
    if (array_index != bacnet::kNoArrayIndex &&
        !Append(bacnet::EncodeContextUnsigned(ack + *n, cap - *n, 3, array_index), n)) {
        return false;
    }
    ReadResult r = ReadObjectProperty(object_type, instance, property, array_index, value, sizeof value);
    // An Abort stops the whole ACK: false ends both loops of the caller, which answers with the
    // reason stored in *abort.
    if (r.status == ReadStatus::kAbort) {
        *abort = r;
        return false;
    }
    // An Error is answered in place as [5] class and code, so the ACK goes on with the remaining
    // properties.
    if (r.status == ReadStatus::kError) {
        return Append(bacnet::EncodeOpeningTag(ack + *n, cap - *n, 5), n) &&
               Append(bacnet::EncodeApplicationEnumerated(ack + *n, cap - *n, r.error_class), n) &&
               Append(bacnet::EncodeApplicationEnumerated(ack + *n, cap - *n, r.error_code), n) &&
               Append(bacnet::EncodeClosingTag(ack + *n, cap - *n, 5), n);
    }
    if (!Append(bacnet::EncodeOpeningTag(ack + *n, cap - *n, 4), n)) return false;
    // The remaining room is compared rather than a sum, so nothing can wrap.
    if (r.length > cap - *n) return false;
    memcpy(ack + *n, value, r.length);
    *n += r.length;
    return Append(bacnet::EncodeClosingTag(ack + *n, cap - *n, 4), n);
}

// Ack carries a built length, Reject a reason for a request that did not decode, Abort a reason
// for an ACK that could not be built whole.
enum class RpmOutcome : uint8_t { kAck, kReject, kAbort };

struct RpmResult {
    RpmOutcome outcome = RpmOutcome::kAck;
    uint8_t reason = 0;
    size_t length = 0;        // of the ACK
    uint32_t first_type = 0;  // for the log line
    uint32_t first_instance = 0;
    uint32_t first_property = 0;
    // Read-access specifications counted so far, including the one in progress when building
    // stopped; the log line uses it to add "and more".
    uint32_t specs = 0;
};

// Decodes the request and builds the ACK as it goes.
RpmResult BuildReadPropertyMultipleAck(const uint8_t* data, size_t len, uint8_t invoke_id, uint8_t* ack, size_t cap) {
    RpmResult out;
    // An empty request is rejected before any ACK is written.
    if (len == 0) {
        out.outcome = RpmOutcome::kReject;
        out.reason = kRejectMissingRequiredParameter;
        return out;
    }
    size_t n = 0;
    // The ComplexACK header goes first; the results follow as each specification is decoded.
    n += bacnet::EncodeComplexAckHeader(ack, cap, invoke_id, bacnet::kServiceReadPropertyMultiple);
    size_t pos = 0;
    ReadResult abort;
    bool fits = true;
    // One pass per read-access specification ([0] object identifier, [1] list of references); it
    // ends with the data or at the first result that does not fit.
    while (pos < len && fits) {
        uint32_t type = 0;
        uint32_t instance = 0;
        // A malformed specification rejects the whole request, even when part of the ACK was
        // already built; that ACK is not sent.
        if (!bacnet::ReadContextObjectId(data, len, &pos, 0, &type, &instance) ||
            !bacnet::ReadOpeningTag(data, len, &pos, 1)) {
            out.outcome = RpmOutcome::kReject;
            out.reason = kRejectInvalidTag;
            return out;
        }
        // Resolves the wildcard instance before the identifier is echoed, so the ACK names the
        // device's real instance; `exists` also decides whether the listing properties are
        // expanded.
        bool exists = ObjectExists(type, &instance);
        fits = Append(bacnet::EncodeContextObjectId(ack + n, cap - n, 0, type, instance), &n) &&
               Append(bacnet::EncodeOpeningTag(ack + n, cap - n, 1), &n);
        bool first_property = true;
        // If the data ends before closing tag 1, the next property identifier fails to read and
        // the request is rejected.
        while (fits && !bacnet::ReadClosingTag(data, len, &pos, 1)) {
            uint32_t property = 0;
            uint32_t index = bacnet::kNoArrayIndex;
            if (!bacnet::ReadContextUnsigned(data, len, &pos, 0, &property)) {
                out.outcome = RpmOutcome::kReject;
                out.reason = kRejectInvalidTag;
                return out;
            }
            // The optional array index; its result is ignored, so when absent the index stays
            // kNoArrayIndex.
            bacnet::ReadContextUnsigned(data, len, &pos, 1, &index);
            // Only the first reference of the first specification is kept for the log line.
            if (out.specs == 0 && first_property) {
                out.first_type = type;
                out.first_instance = instance;
                out.first_property = property;
            }
            first_property = false;
            bool listing = property == kPropertyAll || property == kPropertyRequired || property == kPropertyOptional;
            // For an unknown object the listing identifier is read as an ordinary property, so
            // ReadObjectProperty answers it with Error object / unknown-object.
            if (listing && exists) {
                uint32_t listed[kMaxListedProperties];
                // Every property of these objects is reported under "all" and "required".
                size_t count = property == kPropertyOptional
                                   ? 0
                                   : ObjectPropertyList(type, instance, listed, kMaxListedProperties);
                // Each listed property is read whole, with no index, until one does not fit or
                // aborts.
                for (size_t i = 0; i < count && fits; ++i) {
                    fits = AppendPropertyResult(ack, cap, &n, type, instance, listed[i], bacnet::kNoArrayIndex, &abort);
                }
            } else {
                fits = AppendPropertyResult(ack, cap, &n, type, instance, property, index, &abort);
            }
        }
        // The closing tag is written only while everything fit; the specification is counted
        // either way.
        fits = fits && Append(bacnet::EncodeClosingTag(ack + n, cap - n, 1), &n);
        ++out.specs;
    }
    if (!fits) {
        // Longer than one APDU, or a property that cannot be answered whole.
        out.outcome = RpmOutcome::kAbort;
        out.reason = kAbortSegmentationNotSupported;
        // `abort` keeps its default status kValue unless a property read aborted, so only a real
        // Abort replaces segmentation-not-supported.
        if (abort.status == ReadStatus::kAbort) out.reason = abort.abort_reason;
        return out;
    }
    out.length = n;
    return out;
}

}  // namespace

void HandleReadProperty(void*, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                        const bacnet::ConfirmedRequestHeader& header) {
    bacnet::ReadPropertyRequest r;
    // A segmented request is not decoded; RefuseUnusableRequest checks segmentation first and
    // answers it with an Abort.
    uint8_t reject = header.segmented_message ? 0 : bacnet::DecodeReadPropertyRequest(data, len, &r);
    // The turn is taken before any refusal, so a refused request still counts toward
    // --silent-after and is logged with " (ignored)" under silence.
    bool answered = TakeAnswerTurn(true);
    if (RefuseUnusableRequest("ReadProperty", answered, header, reject, src)) return;
    // Its result is ignored: an unknown object is answered by ReadObjectProperty with an Error.
    ObjectExists(r.object_type, &r.instance);  // resolves the wildcard device instance
    char property[64];
    PropertyText(r.property, r.array_index, property, sizeof property);
    LogRequest(answered, "ReadProperty %s %u %s", ObjectTypeText(r.object_type), r.instance, property);
    // Logged before this return, so every request leaves a line even when unanswered.
    if (!answered) return;

    static uint8_t ack[bacnet::kMaxApdu];
    size_t n = bacnet::EncodeReadPropertyAckHeader(ack, sizeof ack, header.invoke_id, r);
    // Room for the closing tag stays free.
    ReadResult v =
        ReadObjectProperty(r.object_type, r.instance, r.property, r.array_index, ack + n, sizeof ack - n - 1);
    if (v.status == ReadStatus::kError) {
        // An Error answers the whole ReadProperty in place of the ACK.
        SendErrorPdu(src, header.invoke_id, bacnet::kServiceReadProperty, v.error_class, v.error_code);
        return;
    }
    if (v.status == ReadStatus::kAbort) {
        SendAbort(src, header.invoke_id, v.abort_reason);
        return;
    }
    // The value already sits behind the header; only closing tag 3 is added, into the octet kept
    // free.
    n += v.length;
    n += bacnet::EncodeClosingTag(ack + n, sizeof ack - n, 3);
    // Still becomes an Abort if longer than the requester's max APDU.
    SendComplexAck(src, header, ack, n);
}

void HandleReadPropertyMultiple(void*, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                                const bacnet::ConfirmedRequestHeader& header) {
    bool answered = TakeAnswerTurn(true);
    // The reject_rpm fault answers before any decoding, as a controller without the service would.
    if (g_device.faults.reject_rpm) {
        // As a controller without the service answers it.
        LogRequest(answered, "ReadPropertyMultiple rejected");
        if (answered) SendReject(src, header.invoke_id, kRejectUnrecognizedService);
        return;
    }
    // Segmented requests are aborted without being decoded.
    if (header.segmented_message) {
        LogRequest(answered, "ReadPropertyMultiple segmented");
        if (answered) SendAbort(src, header.invoke_id, kAbortSegmentationNotSupported);
        return;
    }
    static uint8_t ack[bacnet::kMaxApdu];
    // The ACK is built even for an unanswered request, since the log line needs its first object
    // and property.
    RpmResult r = BuildReadPropertyMultipleAck(data, len, header.invoke_id, ack, sizeof ack);
    if (r.outcome == RpmOutcome::kReject) {
        LogRequest(answered, "ReadPropertyMultiple malformed");
        if (answered) SendReject(src, header.invoke_id, r.reason);
        return;
    }
    char property[64];
    PropertyText(r.first_property, bacnet::kNoArrayIndex, property, sizeof property);
    LogRequest(answered, "ReadPropertyMultiple %s %u %s%s", ObjectTypeText(r.first_type), r.first_instance, property,
               r.specs > 1 ? " and more" : "");
    if (!answered) return;
    // An ACK that could not be built whole is logged first and then answered with an Abort.
    if (r.outcome == RpmOutcome::kAbort) {
        SendAbort(src, header.invoke_id, r.reason);
        return;
    }
    SendComplexAck(src, header, ack, r.length);
}

}  // namespace tw::sim
