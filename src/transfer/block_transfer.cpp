/*
 * Sends one configuration block as a private transfer and returns the invoke ID to wait on, or 0
 * when nothing went out. A read (service 0) carries the block's type and index; a write (service
 * 1) carries the encoded section. A write that does not fit the device's maximum APDU is held: its
 * parameters stay in transfer_buffers, and the next call for the same type and index reuses them
 * without reading the section again. ForgetHeldBlock drops the held write. Offline, the write is
 * only encoded, and it is written as an image line when the image is hex.
 */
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
#include "transfer/transfer_state.h"

namespace tw::transfer {

namespace {

// Reads and encodes the section of a write or of the image.
void BuildWriteParameters(TransferState& ctx, config::BlockType block_type, uint8_t block_index) {
    // Zeroed first, so a section with no record gives empty parameters.
    ctx.transfer_buffers.parameters_len = 0;
    const void* record = config::ReadSection(ctx, block_type, block_index);
    if (record != nullptr) {
        ctx.transfer_buffers.parameters_len =
            config::EncodeBlock(ctx, block_type, block_index, record, ctx.transfer_buffers.parameters,
                                sizeof ctx.transfer_buffers.parameters);
    }
}

void BuildReadParameters(TransferState& ctx, config::BlockType block_type, uint8_t block_index) {
    size_t n = bacnet::EncodeApplicationUnsigned(
        ctx.transfer_buffers.parameters, sizeof ctx.transfer_buffers.parameters, static_cast<uint32_t>(block_type));
    n += bacnet::EncodeApplicationUnsigned(ctx.transfer_buffers.parameters + n,
                                           sizeof ctx.transfer_buffers.parameters - n, block_index);
    ctx.transfer_buffers.parameters_len = n;
}

size_t EncodeRequest(TransferState& ctx, uint8_t* out, size_t cap, uint8_t invoke_id, uint32_t service) {
    bacnet::PrivateTransferData data;
    data.vendor_id = kVendorId;
    data.service_number = service;
    data.parameters = ctx.transfer_buffers.parameters;
    data.parameters_len = ctx.transfer_buffers.parameters_len;
    return bacnet::EncodePrivateTransfer(out, cap, invoke_id, data);
}

uint8_t TransferOffline(TransferState& ctx, config::BlockType block_type, uint8_t block_index) {
    BuildWriteParameters(ctx, block_type, block_index);
    if (ctx.CommandError) return 0;
    // Offline there is no transaction: the invoke ID is 0, and the function returns 0 because no
    // reply is awaited.
    size_t apdu_len = EncodeRequest(ctx, ctx.transfer_buffers.pdu, sizeof ctx.transfer_buffers.pdu, 0, 1);
    if (ctx.ImageKind == command::Image::kHex) WriteImageLine(ctx, ctx.transfer_buffers.pdu, apdu_len);
    return 0;
}

}  // namespace

void ForgetHeldBlock(TransferState& ctx) { ctx.transfer_buffers.held = false; }

uint8_t TransferBlock(TransferState& ctx, config::BlockType block_type, uint8_t block_index) {
    if (ctx.CommandMode == command::Mode::kOffline) return TransferOffline(ctx, block_type, block_index);

    uint32_t max_apdu = 0;
    bacnet::BacAddress dest;
    if (!bacnet::GetAddressByDevice(ctx.TargetDevice.instance, &max_apdu, &dest)) return 0;
    uint8_t invoke_id = bacnet::NextInvokeId();
    // 0 means no invoke ID was free.
    if (invoke_id == 0) return 0;

    bacnet::NpduInfo npdu;
    npdu.data_expecting_reply = true;
    size_t npdu_len =
        bacnet::EncodeNpdu(ctx.transfer_buffers.pdu, sizeof ctx.transfer_buffers.pdu, &dest, nullptr, npdu);

    // A held write counts only for the same type and index; any other block re-reads its section.
    const bool held = ctx.transfer_buffers.held && ctx.transfer_buffers.held_type == block_type &&
                      ctx.transfer_buffers.held_index == block_index;
    if (ctx.CommandMode == command::Mode::kRead) {
        BuildReadParameters(ctx, block_type, block_index);
    } else if (!held) {
        BuildWriteParameters(ctx, block_type, block_index);
    }
    // This call uses up the hold; it is set again below only if this write also fails to fit.
    ctx.transfer_buffers.held = false;
    if (ctx.CommandError || npdu_len == 0) {
        bacnet::FreeInvokeId(invoke_id);
        return 0;
    }

    uint32_t service = ctx.CommandMode == command::Mode::kRead ? 0 : 1;
    size_t apdu_len = EncodeRequest(ctx, ctx.transfer_buffers.pdu + npdu_len,
                                    sizeof ctx.transfer_buffers.pdu - npdu_len, invoke_id, service);
    size_t pdu_len = npdu_len + apdu_len;
    // The whole PDU must stay below the device's max_apdu. On failure the invoke ID is released
    // before 0 is returned.
    if (apdu_len == 0 || pdu_len >= max_apdu) {
        bacnet::FreeInvokeId(invoke_id);
        if (ctx.CommandMode == command::Mode::kWrite) {
            ctx.transfer_buffers.held = true;
            ctx.transfer_buffers.held_type = block_type;
            ctx.transfer_buffers.held_index = block_index;
        }
        return 0;
    }
    // The transaction is started before the send, so it already exists when a reply to this invoke
    // ID is received.
    bacnet::StartTransaction(invoke_id, dest, npdu, ctx.transfer_buffers.pdu, pdu_len);
    bacnet::DatalinkSend(dest, ctx.transfer_buffers.pdu, pdu_len);  // a lost datagram is the retries' business
    return invoke_id;
}

}  // namespace tw::transfer
