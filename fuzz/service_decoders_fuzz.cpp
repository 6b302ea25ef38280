// Arbitrary octets as service data through the reply decoders and the local
// device's ReadProperty service. Besides the sanitizers' checks (reads past
// the input, leaks of what the decoders allocate), every result must stay
// within the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bacnet/client_services.h"
#include "bacnet/datalink.h"
#include "bacnet/handler_tables.h"
#include "bacnet/limits.h"
#include "bacnet/local_device.h"
#include "bacnet/private_transfer.h"
#include "bacnet/read_access.h"
#include "bacnet/stack_state.h"

using namespace tw::bacnet;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

size_t answers = 0;

int Discard(const BacAddress&, const uint8_t* pdu, size_t len) {
    Check(pdu != nullptr && len > 0 && len <= kMaxPdu);
    ++answers;
    return static_cast<int>(len);
}

LocalClockReading FixedClock() {
    LocalClockReading r;
    r.valid = true;
    r.date = BacDate{2024, 2, 29, 4};
    r.time = BacTime{13, 5, 9, 0};
    return r;
}

void CheckValues(const AppValue* v, size_t input_len) {
    // A list never holds more values than the input has octets.
    size_t count = 0;
    for (; v != nullptr; v = v->next) Check(++count <= input_len);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        InitLocalDevice();
        g_stack.handlers.ConfirmedServiceTable[kServiceReadProperty] = HandleReadPropertyRequest;
        SetLocalClock(FixedClock);
        SetDatalinkSendHook(Discard);
        ready = true;
    }
    // An exact-size copy, so that any read past the end is caught.
    std::vector<uint8_t> copy(data, data + size);
    const uint8_t* in = copy.data();

    IAmData iam;
    int r = DecodeIAm(in, size, &iam);
    Check(r == -1 || (r > 0 && static_cast<size_t>(r) <= size));
    if (r > 0) Check(iam.segmentation < 4);

    ReadPropertyAckData ack;
    r = DecodeReadPropertyAck(in, size, &ack);
    Check(r == -1 || static_cast<size_t>(r) == size);
    if (r > 0) Check(ack.value_data >= in && ack.value_data + ack.value_len < in + size);

    auto* access = new ReadAccessSpec{};
    r = DecodeReadPropertyAckValues(in, size, access);
    Check(r < 0 ? access->properties == nullptr : static_cast<size_t>(r) <= size);
    if (access->properties != nullptr) CheckValues(access->properties->value, size);
    FreeReadAccessSpecs(access);

    access = new ReadAccessSpec{};
    r = DecodeReadPropertyMultipleAck(in, size, access);
    Check(r >= -1 && (r < 0 || static_cast<size_t>(r) <= size));
    for (const ReadAccessSpec* s = access; s != nullptr; s = s->next) {
        for (const PropertyReference* p = s->properties; p != nullptr; p = p->next) {
            Check(!(p->has_error && p->value != nullptr));
            CheckValues(p->value, size);
        }
    }
    FreeReadAccessSpecs(access);

    PrivateTransferData transfer;
    r = DecodePrivateTransferAck(in, size, &transfer);
    if (r >= 0) {
        Check(static_cast<size_t>(r) < size);
        Check(transfer.parameters == in + r && transfer.parameters_len == size - static_cast<size_t>(r) - 1);
    }

    // The first octet picks the request header, the rest is the request.
    if (size > 0) {
        ConfirmedRequestHeader header;
        static const uint16_t kMaxApdus[] = {0, 50, 128, 206, 480, 1024, 1476};
        header.max_apdu = kMaxApdus[(in[0] & 0x7F) % 7];
        header.segmented_message = (in[0] & 0x80) != 0;
        header.invoke_id = in[0];
        BacAddress src;
        src.mac_len = 6;
        answers = 0;
        std::vector<uint8_t> request(in + 1, in + size);
        HandleReadPropertyRequest(nullptr, request.data(), request.size(), src, header);
        Check(answers == 1);
    }
    return 0;
}
