#include "transfer/block_transfer.h"

#include "bacnet/limits.h"
#include "bacnet/private_transfer.h"
#include "command/command_state.h"
#include "config/block_encoder.h"
#include "config/section_readers.h"
#include "transfer/image_file.h"

namespace tw::transfer {

namespace {

struct TransferBuffers {
    uint8_t pdu[bacnet::kMaxPdu];
    uint8_t parameters[bacnet::kMaxApdu];
};
TransferBuffers buffers;

}  // namespace

uint8_t TransferBlock(int block_type, uint8_t block_index) {
    auto& g = command::g;
    if (g.CommandMode != command::kModeOffline) return 0;  // network path comes with the stack

    size_t params_len = 0;
    const void* record = config::ReadSection(block_type, block_index);
    if (record != nullptr) {
        params_len = config::EncodeBlock(block_type, block_index, record, buffers.parameters, sizeof buffers.parameters);
    }
    if (g.CommandError) return 0;

    bacnet::PrivateTransferData data;
    data.vendor_id = kVendorId;
    data.service_number = 1;
    data.parameters = buffers.parameters;
    data.parameters_len = params_len;
    size_t apdu_len = bacnet::EncodePrivateTransfer(buffers.pdu, sizeof buffers.pdu, 0, data);
    if (g.ImageKind == command::kImageHex) WriteImageLine(buffers.pdu, apdu_len);
    return 0;
}

}  // namespace tw::transfer
