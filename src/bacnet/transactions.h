// Outstanding confirmed requests (client transaction state machine without
// segmentation): invoke IDs, time-outs and retries. Timers advance only
// through TransactionTimer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/limits.h"
#include "bacnet/npdu.h"

namespace tw::bacnet {

constexpr size_t kTransactionSlots = 255;

enum class TransactionStatus : uint8_t { kIdle, kAwaitConfirmation };

struct TransactionSlot {
    uint8_t retry_count = 0;
    uint16_t request_timer = 0;  // milliseconds left
    uint8_t invoke_id = 0;       // 0 marks a free slot
    TransactionStatus state = TransactionStatus::kIdle;
    BacAddress dest;
    NpduInfo npdu;
    uint8_t pdu[kMaxPdu] = {};  // NPDU and APDU as sent, for the retries
    uint16_t pdu_len = 0;
};

struct TransactionTable {
    TransactionSlot slots[kTransactionSlots];
    // 0 until the first NextInvokeId, which starts at the configured first ID.
    uint8_t next_invoke_id = 0;
};

// Every slot free; the next invoke ID is taken from the settings again.
void ResetTransactions();

// Takes a free slot for a new request: its invoke ID (1-255), or 0 when all
// slots are taken.
uint8_t NextInvokeId();

// Arms the slot of `invoke_id` for the PDU just encoded (NPDU and APDU).
// Ignores invoke ID 0, unknown IDs and PDUs longer than kMaxPdu (false).
bool StartTransaction(uint8_t invoke_id, const BacAddress& dest, const NpduInfo& npdu, const uint8_t* pdu,
                      size_t pdu_len);

// Advances the timers of the requests awaiting confirmation; an expired one
// is sent again while retries remain, else it fails (idle, ID kept).
void TransactionTimer(uint32_t elapsed_ms);

// True when a request with `invoke_id` awaits its confirmation and went to
// `source`: only then may a reply from `source` end it. Anyone can send a
// datagram with a guessed invoke ID; a reply from elsewhere is no answer.
bool TransactionAwaits(uint8_t invoke_id, const BacAddress& source);

void FreeInvokeId(uint8_t invoke_id);
// True when no slot holds the ID.
bool InvokeIdFree(uint8_t invoke_id);
// True when a slot holds the ID and is idle: all retries ran out.
bool InvokeIdFailed(uint8_t invoke_id);

}  // namespace tw::bacnet
