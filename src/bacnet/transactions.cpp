/*
 * Keeps one fixed table of 255 slots in g_stack, one slot per outstanding confirmed request;
 * invoke_id 0 marks a free slot. The calls run in order: NextInvokeId reserves a slot and an ID,
 * StartTransaction copies the sent PDU and arms its timer, TransactionTimer counts down and
 * resends, and TransactionAwaits lets only a reply from the request's destination end it.
 * FreeInvokeId releases the slot. A request whose retries ran out stays idle with its ID until
 * freed, which is what InvokeIdFailed reports.
 */
#include "bacnet/transactions.h"

#include <cstring>

#include "bacnet/datalink.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

namespace {

// A linear search. With 0 it returns the lowest free slot, and IDs stay unique because
// NextInvokeId skips held ones.
TransactionSlot* FindSlot(uint8_t invoke_id) {
    for (TransactionSlot& slot : g_stack.transactions.slots) {
        if (slot.invoke_id == invoke_id) return &slot;
    }
    return nullptr;
}

// The same station: MAC, network and, on a remote network, its address there.
bool SameStation(const BacAddress& a, const BacAddress& b) {
    // Each length is checked against its buffer before memcmp, so a length larger than the array
    // counts as a different station instead of being read.
    if (a.mac_len != b.mac_len || a.mac_len > sizeof a.mac || a.net != b.net || a.len != b.len ||
        a.len > sizeof a.adr) {
        return false;
    }
    return memcmp(a.mac, b.mac, a.mac_len) == 0 && memcmp(a.adr, b.adr, a.len) == 0;
}

// Wraps 255 to 1 and never yields 0, which would mark a free slot; After(7) is 8.
uint8_t After(uint8_t invoke_id) { return invoke_id == 255 ? 1 : static_cast<uint8_t>(invoke_id + 1); }

}  // namespace

// next_invoke_id of 0 makes the next NextInvokeId start from FirstInvokeId again.
void ResetTransactions() {
    for (TransactionSlot& slot : g_stack.transactions.slots) slot = TransactionSlot{};
    g_stack.transactions.next_invoke_id = 0;
}

// With FirstInvokeId 1, the first call gives 1 and the next starts at 2; after 255 the IDs wrap to
// 1, skipping held ones. The slot is left idle with its timer set, so TransactionTimer ignores it
// until StartTransaction arms it.
uint8_t NextInvokeId() {
    TransactionSlot* slot = FindSlot(0);  // lowest free slot
    if (slot == nullptr) return 0;
    uint8_t id = g_stack.transactions.next_invoke_id;
    if (id == 0) id = g_stack.settings.FirstInvokeId != 0 ? g_stack.settings.FirstInvokeId : 1;
    // A slot is free, so at most 254 IDs are held and this ends within 255 steps.
    while (FindSlot(id) != nullptr) id = After(id);
    *slot = TransactionSlot{};
    slot->invoke_id = id;
    slot->request_timer = g_stack.settings.ApduTimeout;
    g_stack.transactions.next_invoke_id = After(id);
    return id;
}

// Needs a slot reserved by NextInvokeId. The PDU is copied, so the caller's buffer can be reused,
// and the retry count restarts at 0.
bool StartTransaction(uint8_t invoke_id, const BacAddress& dest, const NpduInfo& npdu, const uint8_t* pdu,
                      size_t pdu_len) {
    if (invoke_id == 0 || pdu_len > kMaxPdu || (pdu == nullptr && pdu_len != 0)) return false;
    TransactionSlot* slot = FindSlot(invoke_id);
    if (slot == nullptr) return false;
    slot->request_timer = g_stack.settings.ApduTimeout;
    slot->state = TransactionStatus::kAwaitConfirmation;
    slot->retry_count = 0;
    if (pdu_len != 0) memcpy(slot->pdu, pdu, pdu_len);
    slot->pdu_len = static_cast<uint16_t>(pdu_len);
    slot->npdu = npdu;
    slot->dest = dest;
    return true;
}

// The timer saturates at 0: 3000 ms left and 3500 elapsed expires it. With ApduRetries 3, the
// stored PDU goes to dest up to three more times, each with a fresh ApduTimeout.
void TransactionTimer(uint32_t elapsed_ms) {
    for (TransactionSlot& slot : g_stack.transactions.slots) {
        if (slot.invoke_id == 0 || slot.state != TransactionStatus::kAwaitConfirmation) continue;
        slot.request_timer = elapsed_ms >= slot.request_timer
                                 ? 0
                                 : static_cast<uint16_t>(slot.request_timer - elapsed_ms);
        if (slot.request_timer != 0) continue;
        if (slot.retry_count < g_stack.settings.ApduRetries) {
            slot.request_timer = g_stack.settings.ApduTimeout;
            ++slot.retry_count;
            DatalinkSend(slot.dest, slot.pdu, slot.pdu_len);
        } else {
            // Keeps its invoke ID so that InvokeIdFailed reports it.
            slot.state = TransactionStatus::kIdle;
        }
    }
}

// ID 0 never matches, and an idle slot whose retries ran out no longer accepts replies.
bool TransactionAwaits(uint8_t invoke_id, const BacAddress& source) {
    const TransactionSlot* slot = invoke_id != 0 ? FindSlot(invoke_id) : nullptr;
    return slot != nullptr && slot->state == TransactionStatus::kAwaitConfirmation && SameStation(slot->dest, source);
}

// Unknown IDs and 0 are ignored.
void FreeInvokeId(uint8_t invoke_id) {
    TransactionSlot* slot = invoke_id != 0 ? FindSlot(invoke_id) : nullptr;
    if (slot != nullptr) *slot = TransactionSlot{};
}

// 0 is reported free, since no request ever holds it.
bool InvokeIdFree(uint8_t invoke_id) { return invoke_id == 0 || FindSlot(invoke_id) == nullptr; }

bool InvokeIdFailed(uint8_t invoke_id) {
    const TransactionSlot* slot = invoke_id != 0 ? FindSlot(invoke_id) : nullptr;
    return slot != nullptr && slot->state == TransactionStatus::kIdle;
}

}  // namespace tw::bacnet
