#include "transfer/block_transfer.h"

#include <cstring>

#include "bacnet/address_cache.h"
#include "bacnet/datalink.h"
#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "bacnet/npdu.h"
#include "bacnet/private_transfer.h"
#include "bacnet/transactions.h"
#include "command/command_state.h"
#include "config/block_encoder.h"
#include "config/section_readers.h"
#include "transfer/image_file.h"

namespace tw::transfer {

namespace {

struct TransferBuffers {
    uint8_t pdu[bacnet::kMaxPdu];
    uint8_t parameters[bacnet::kMaxApdu];
    size_t parameters_len;
    // A write whose section was read but whose request could not go out keeps
    // its parameters, so that the retry does not read the next section.
    bool held;
    int held_type;
    uint8_t held_index;
};
TransferBuffers buffers;

// Reads and encodes the section of a write or of the image.
void BuildWriteParameters(int block_type, uint8_t block_index) {
    buffers.parameters_len = 0;
    const void* record = config::ReadSection(block_type, block_index);
    if (record != nullptr) {
        buffers.parameters_len =
            config::EncodeBlock(block_type, block_index, record, buffers.parameters, sizeof buffers.parameters);
    }
}

void BuildReadParameters(int block_type, uint8_t block_index) {
    size_t n = bacnet::EncodeApplicationUnsigned(buffers.parameters, sizeof buffers.parameters,
                                                 static_cast<uint32_t>(block_type));
    n += bacnet::EncodeApplicationUnsigned(buffers.parameters + n, sizeof buffers.parameters - n, block_index);
    buffers.parameters_len = n;
}

size_t EncodeRequest(uint8_t* out, size_t cap, uint8_t invoke_id, uint32_t service) {
    bacnet::PrivateTransferData data;
    data.vendor_id = kVendorId;
    data.service_number = service;
    data.parameters = buffers.parameters;
    data.parameters_len = buffers.parameters_len;
    return bacnet::EncodePrivateTransfer(out, cap, invoke_id, data);
}

uint8_t TransferOffline(int block_type, uint8_t block_index) {
    auto& g = command::g;
    BuildWriteParameters(block_type, block_index);
    if (g.CommandError) return 0;
    size_t apdu_len = EncodeRequest(buffers.pdu, sizeof buffers.pdu, 0, 1);
    if (g.ImageKind == command::Image::kHex) WriteImageLine(buffers.pdu, apdu_len);
    return 0;
}

}  // namespace

void ForgetHeldBlock() { buffers.held = false; }

uint8_t TransferBlock(int block_type, uint8_t block_index) {
    auto& g = command::g;
    if (g.CommandMode == command::Mode::kOffline) return TransferOffline(block_type, block_index);

    uint32_t max_apdu = 0;
    bacnet::BacAddress dest;
    if (!bacnet::GetAddressByDevice(g.TargetDevice.instance, &max_apdu, &dest)) return 0;
    uint8_t invoke_id = bacnet::NextInvokeId();
    if (invoke_id == 0) return 0;

    bacnet::NpduInfo npdu;
    npdu.data_expecting_reply = true;
    size_t npdu_len = bacnet::EncodeNpdu(buffers.pdu, sizeof buffers.pdu, &dest, nullptr, npdu);

    const bool held = buffers.held && buffers.held_type == block_type && buffers.held_index == block_index;
    if (g.CommandMode == command::Mode::kRead) {
        BuildReadParameters(block_type, block_index);
    } else if (!held) {
        BuildWriteParameters(block_type, block_index);
    }
    buffers.held = false;
    if (g.CommandError || npdu_len == 0) {
        bacnet::FreeInvokeId(invoke_id);
        return 0;
    }

    uint32_t service = g.CommandMode == command::Mode::kRead ? 0 : 1;
    size_t apdu_len = EncodeRequest(buffers.pdu + npdu_len, sizeof buffers.pdu - npdu_len, invoke_id, service);
    size_t pdu_len = npdu_len + apdu_len;
    if (apdu_len == 0 || pdu_len >= max_apdu) {
        bacnet::FreeInvokeId(invoke_id);
        if (g.CommandMode == command::Mode::kWrite) {
            buffers.held = true;
            buffers.held_type = block_type;
            buffers.held_index = block_index;
        }
        return 0;
    }
    bacnet::StartTransaction(invoke_id, dest, npdu, buffers.pdu, pdu_len);
    bacnet::DatalinkSend(dest, buffers.pdu, pdu_len);  // a lost datagram is the retries' business
    return invoke_id;
}

}  // namespace tw::transfer
