// How the simulated controller answers: whether it answers at all (the
// silence faults), the one log line per request, and the reply PDUs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/handler_tables.h"
#include "bacnet/limits.h"

namespace tw::sim {

struct ReplyState {
    uint64_t confirmed_answered = 0;  // for --silent-after
};

extern ReplyState g_replies;

// Whether this request gets an answer: never with --silent; with
// --silent-after N nothing once N confirmed requests were answered. A
// confirmed request that gets its answer is counted.
bool TakeAnswerTurn(bool confirmed);

// One line on standard output, "<instance>: <text>", with " (ignored)" when
// the request is not answered; flushed at once so that a test sees it.
void LogRequest(bool answered, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Names for log lines ("trend-log", "object-name"; numbers where unnamed).
const char* ObjectTypeText(uint32_t object_type);
void PropertyText(uint32_t property, uint32_t array_index, char* out, size_t cap);

// Replies to `dest` (NPDU without reply expected).
void SendReplyApdu(const bacnet::BacAddress& dest, const uint8_t* apdu, size_t length);
void SendSimpleAck(const bacnet::BacAddress& dest, uint8_t invoke_id, uint8_t service);
void SendErrorPdu(const bacnet::BacAddress& dest, uint8_t invoke_id, uint8_t service, uint32_t error_class,
                  uint32_t error_code);
void SendReject(const bacnet::BacAddress& dest, uint8_t invoke_id, uint8_t reason);
void SendAbort(const bacnet::BacAddress& dest, uint8_t invoke_id, uint8_t reason);

// A segmented request (Abort, segmentation not supported) or one that did
// not decode (Reject with `reject_reason`): logs it, answers it when this is
// an answering turn, and returns true. False for a usable request.
bool RefuseUnusableRequest(const char* service, bool answered, const bacnet::ConfirmedRequestHeader& header,
                           uint8_t reject_reason, const bacnet::BacAddress& src);
// The APDU of a ComplexACK; answered with Abort (segmentation-not-supported)
// instead when it is longer than the requester accepts.
void SendComplexAck(const bacnet::BacAddress& dest, const bacnet::ConfirmedRequestHeader& header, const uint8_t* apdu,
                    size_t length);
// I-Am of the own device to the global broadcast.
void BroadcastIAm();

// Walks the tagged values at in[*pos] up to the closing tag `tag` of the
// same level; true with *end at that closing tag and *pos behind it.
bool FindClosingTag(const uint8_t* in, size_t len, size_t* pos, uint8_t tag, size_t* end);

// A WriteProperty request's fields; the values are data[values, values_end).
struct WritePropertyRequest {
    uint32_t type = 0;
    uint32_t instance = 0;
    uint32_t property = 0;
    uint32_t index = bacnet::kNoArrayIndex;
    uint32_t priority = 0;
    size_t values = 0;
    size_t values_end = 0;
};
// 0 for a usable request, else the Reject reason it gets.
uint8_t DecodeWritePropertyRequest(const uint8_t* data, size_t len, WritePropertyRequest* r);

}  // namespace tw::sim
