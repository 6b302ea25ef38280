/*
 * Builds and sends client requests. A confirmed request takes an invoke ID, then encodes the NPDU
 * and, through the caller's encoder, the APDU into the caller's buffer; only a PDU that fits
 * starts a transaction and is sent. An unconfirmed request copies a finished APDU behind an NPDU
 * in the shared client PDU buffer and sends it.
 */
#include "bacnet/confirmed_sender.h"

#include <cstring>

#include "bacnet/datalink.h"
#include "bacnet/npdu.h"
#include "bacnet/stack_state.h"
#include "bacnet/transactions.h"

namespace tw::bacnet {

uint8_t SendConfirmedRequest(uint8_t* pdu, size_t pdu_size, const BacAddress& dest, uint32_t max_apdu,
                             ConfirmedApduEncoder encode, const void* request) {
    if (pdu == nullptr || encode == nullptr) return 0;
    // The transaction table keeps at most kMaxPdu octets for the retries.
    size_t cap = pdu_size < kMaxPdu ? pdu_size : kMaxPdu;
    uint8_t invoke_id = NextInvokeId();
    if (invoke_id == 0) return 0;
    NpduInfo npdu;
    npdu.data_expecting_reply = true;
    size_t npdu_len = EncodeNpdu(pdu, cap, &dest, nullptr, npdu);
    // When the NPDU did not fit, the encoder is not called; apdu_len 0 then takes the failure path
    // below.
    size_t apdu_len = npdu_len == 0 ? 0 : encode(pdu + npdu_len, cap - npdu_len, invoke_id, request);
    size_t pdu_len = npdu_len + apdu_len;
    // The limit is strict: with max_apdu 480, a PDU of exactly 480 octets is refused and its
    // invoke ID released.
    if (apdu_len == 0 || pdu_len >= max_apdu) {
        FreeInvokeId(invoke_id);
        return 0;
    }
    StartTransaction(invoke_id, dest, npdu, pdu, pdu_len);
    DatalinkSend(dest, pdu, pdu_len);  // a datagram lost here is the retries' business
    return invoke_id;
}

void SendUnconfirmedRequest(const BacAddress& dest, const uint8_t* apdu, size_t apdu_len) {
    if (apdu == nullptr || apdu_len == 0) return;
    uint8_t* pdu = g_stack.client_buffers.pdu;
    NpduInfo npdu;  // no reply expected, normal priority, hop count 255
    size_t npdu_len = EncodeNpdu(pdu, sizeof g_stack.client_buffers.pdu, &dest, nullptr, npdu);
    if (npdu_len == 0 || apdu_len > sizeof g_stack.client_buffers.pdu - npdu_len) return;
    memcpy(pdu + npdu_len, apdu, apdu_len);
    DatalinkSend(dest, pdu, npdu_len + apdu_len);
}

}  // namespace tw::bacnet
