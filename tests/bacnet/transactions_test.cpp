/*
 * Drives the confirmed-request transaction table through invoke-ID allocation, its retry timer and
 * its slot states. The fixture swaps the datalink send for RecordSend, which copies each outgoing
 * PDU into the global sent list. Settings and the table are reset both before and after each test,
 * so no test leaks state into the next. Time moves only through TransactionTimer with elapsed
 * milliseconds, and Seconds(n) makes n one-second calls.
 */
#include "bacnet/transactions.h"

#include <gtest/gtest.h>

#include <vector>

#include "bacnet/datalink.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;

struct Sent {
    BacAddress dest;
    Bytes pdu;
};
// Shared by every test through RecordSend; SetUp clears it.
std::vector<Sent> sent;

int RecordSend(const BacAddress& dest, const uint8_t* pdu, size_t len) {
    sent.push_back({dest, Bytes(pdu, pdu + len)});
    return static_cast<int>(len);
}

// The table treats these octets as opaque; the tests only check that resends carry them unchanged.
const Bytes kPdu = {0x01, 0x04, 0x00, 0x05, 0x01, 0x0C, 0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x4D};

// mac[3] is 7 so the resend test can confirm that the stored destination is used.
BacAddress Device() {
    BacAddress a;
    a.mac_len = 6;
    const uint8_t mac[6] = {127, 0, 0, 7, 0xBA, 0xC0};
    for (int i = 0; i < 6; ++i) a.mac[i] = mac[i];
    return a;
}

class Transactions : public ::testing::Test {
protected:
    void SetUp() override {
        sent.clear();
        ResetStackSettings();
        ResetTransactions();
        SetDatalinkSendHook(RecordSend);
    }
    void TearDown() override {
        SetDatalinkSendHook(nullptr);
        ResetStackSettings();
        ResetTransactions();
    }
    uint8_t Start() {
        uint8_t id = NextInvokeId();
        EXPECT_TRUE(StartTransaction(id, Device(), NpduInfo{}, kPdu.data(), kPdu.size()));
        return id;
    }
    // Advances whole seconds the way the wait loops do.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) TransactionTimer(1000);
    }
};

// Nothing is recorded at 2 s, so StartTransaction itself sends nothing through the hook. Resends
// follow at 3, 6 and 9 s, and the timeout at 12 s marks the ID failed. The failed ID stays held
// until FreeInvokeId releases it.
TEST_F(Transactions, DefaultsResendThreeTimesThreeSecondsApartThenFail) {
    uint8_t id = Start();
    for (size_t resends = 1; resends <= 3; ++resends) {
        Seconds(2);
        EXPECT_EQ(sent.size(), resends - 1);
        Seconds(1);
        ASSERT_EQ(sent.size(), resends);
        EXPECT_EQ(sent.back().pdu, kPdu);
        EXPECT_EQ(sent.back().dest.mac[3], 7);
        EXPECT_FALSE(InvokeIdFailed(id));
    }
    Seconds(2);
    EXPECT_FALSE(InvokeIdFailed(id));
    Seconds(1);
    EXPECT_TRUE(InvokeIdFailed(id));
    EXPECT_FALSE(InvokeIdFree(id));
    Seconds(10);
    EXPECT_EQ(sent.size(), 3u);  // a failed request is not sent again

    FreeInvokeId(id);
    EXPECT_TRUE(InvokeIdFree(id));
    EXPECT_FALSE(InvokeIdFailed(id));
}

// With ApduRetries 0 and a 2000 ms timeout, the first expiry fails the request at 2 s and nothing
// is resent.
TEST_F(Transactions, NoRetriesFailsAfterOneTimeoutWithoutResend) {
    g_stack.settings.ApduRetries = 0;
    g_stack.settings.ApduTimeout = 2000;
    uint8_t id = Start();
    Seconds(1);
    EXPECT_FALSE(InvokeIdFailed(id));
    Seconds(1);
    EXPECT_TRUE(InvokeIdFailed(id));
    EXPECT_TRUE(sent.empty());
}

TEST_F(Transactions, ALongPauseExpiresTheTimerOnlyOnce) {
    uint8_t id = Start();
    // One 60 s step counts as a single expiry: it produces one resend and does not fail the
    // request.
    TransactionTimer(60000);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(InvokeIdFailed(id));
}

// Freeing id at 1 s stops its timer, so at 3 s only other is resent.
TEST_F(Transactions, AnsweredRequestStopsItsTimer) {
    uint8_t id = Start();
    uint8_t other = Start();
    Seconds(1);
    FreeInvokeId(id);
    Seconds(2);
    ASSERT_EQ(sent.size(), 1u);  // only the other request is resent
    EXPECT_FALSE(InvokeIdFree(other));
}

TEST_F(Transactions, InvokeIdsWrapFrom255To1AndStartAtTheConfiguredId) {
    g_stack.settings.FirstInvokeId = 254;
    EXPECT_EQ(NextInvokeId(), 254);
    EXPECT_EQ(NextInvokeId(), 255);
    EXPECT_EQ(NextInvokeId(), 1);
    EXPECT_EQ(NextInvokeId(), 2);

    // FirstInvokeId is read on the first allocation after a reset, so the new value takes effect.
    // A value of 0 is skipped because 0 is never an ID.
    ResetTransactions();
    g_stack.settings.FirstInvokeId = 0;  // never used as an ID
    EXPECT_EQ(NextInvokeId(), 1);
}

TEST_F(Transactions, HeldIdsAreSkippedAndAFullTableGivesZero) {
    // IDs 1 through 255 fill the table; after that, 0 means no ID is free.
    for (int expected = 1; expected <= 255; ++expected) ASSERT_EQ(NextInvokeId(), expected);
    EXPECT_EQ(NextInvokeId(), 0);

    FreeInvokeId(2);
    FreeInvokeId(200);
    // The counter stands at 1, which is held: 2 is the first free ID, and it
    // takes the lowest free slot.
    EXPECT_EQ(NextInvokeId(), 2);
    EXPECT_EQ(g_stack.transactions.slots[1].invoke_id, 2);
    EXPECT_EQ(NextInvokeId(), 200);
    EXPECT_EQ(NextInvokeId(), 0);
}

// The wait loops treat a held but unstarted slot as failed. An ID that no slot holds, such as 77,
// counts as free and not failed.
TEST_F(Transactions, SlotStatesAsTheWaitLoopsSeeThem) {
    uint8_t id = NextInvokeId();
    EXPECT_FALSE(InvokeIdFree(id));
    EXPECT_TRUE(InvokeIdFailed(id));  // taken but never started: idle
    ASSERT_TRUE(StartTransaction(id, Device(), NpduInfo{}, kPdu.data(), kPdu.size()));
    EXPECT_FALSE(InvokeIdFailed(id));
    EXPECT_TRUE(InvokeIdFree(77));
    EXPECT_FALSE(InvokeIdFailed(77));
}

TEST_F(Transactions, StartIgnoresUnknownIdsAndPdusTooLongToKeep) {
    EXPECT_FALSE(StartTransaction(0, Device(), NpduInfo{}, kPdu.data(), kPdu.size()));
    EXPECT_FALSE(StartTransaction(9, Device(), NpduInfo{}, kPdu.data(), kPdu.size()));
    uint8_t id = NextInvokeId();
    std::vector<uint8_t> big(kMaxPdu + 1, 0x55);
    // A PDU one octet over kMaxPdu is refused and the ID stays held. A PDU of exactly kMaxPdu
    // octets is kept and later resent whole.
    EXPECT_FALSE(StartTransaction(id, Device(), NpduInfo{}, big.data(), big.size()));
    big.pop_back();
    EXPECT_TRUE(StartTransaction(id, Device(), NpduInfo{}, big.data(), big.size()));
    Seconds(3);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].pdu, big);
    int held = 0;
    // Only one slot is held, so the refused start took no slot of its own.
    for (const TransactionSlot& slot : g_stack.transactions.slots) held += slot.invoke_id != 0;
    EXPECT_EQ(held, 1);
}

}  // namespace
}  // namespace tw::bacnet
