// ConfirmedPrivateTransfer, vendor 935: the configuration blocks. Service 0
// reads a block, service 1 writes one and is answered with a result code.
#include <cstring>

#include "bacnet/apdu_dispatch.h"
#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "bacnet/private_transfer.h"
#include "bacnet/reply_codec.h"
#include "bacnet/tagged_fields.h"
#include "command/command_state.h"
#include "config/records.h"
#include "sim_blocks.h"
#include "sim_device.h"
#include "sim_handlers.h"
#include "sim_property.h"
#include "sim_reply.h"

namespace tw::sim {

namespace {

// The private-transfer service numbers HandlePrivateTransfer accepts; every other number gets an
// Error.
constexpr uint32_t kServiceRead = 0;
constexpr uint32_t kServiceWrite = 1;

// Write result codes.
enum : uint32_t {
    // Sent back as the Unsigned value inside the write ACK.
    kResultAccepted = 0,
    kResultValueOutOfRange = 1,
    kResultWrongVersion = 2,
    kResultWrongBlockType = 3,
    kResultWrongDataType = 4,
    // The code the usage text calls "Incorrect Model Type" (--write-result 7).
    kResultWrongModel = 7,
};

// Reads one application Unsigned at in[*pos]; advances only when it is there.
bool ReadUnsignedValue(const uint8_t* in, size_t len, size_t* pos, uint32_t* value) {
    bacnet::AppValue v;
    // A negative or zero return is a decode failure. A value with another tag is refused without
    // advancing, so the caller's position stays where it was.
    int n = bacnet::DecodeApplicationValue(in + *pos, len - *pos, &v);
    if (n <= 0 || v.tag != bacnet::kTagUnsigned) return false;
    *value = v.value.unsigned_value;
    *pos += static_cast<size_t>(n);
    return true;
}

// The result code a controller of this model gives the block.
uint32_t CheckBlock(const uint8_t* block, size_t len, uint32_t* type, uint32_t* index) {
    // The checks run in this order, and the first one that fails sets the code: type and index
    // must be Unsigned (wrong data type), the type must be at most the Modbus point code and exist
    // for the model (wrong block type), the index must be in range (value out of range), the
    // version must be 0 (wrong version), and a General block's model must match (wrong model). For
    // example, a valid type with an index past the model's count gives 1.
    size_t pos = 0;
    if (!ReadUnsignedValue(block, len, &pos, type) || !ReadUnsignedValue(block, len, &pos, index)) {
        return kResultWrongDataType;
    }
    if (*type > static_cast<uint32_t>(config::BlockCode(config::kBlockModbusPoint)) ||
        !BlockInSequence(g_blocks.model, static_cast<int>(*type), 0)) {
        return kResultWrongBlockType;
    }
    if (!BlockInSequence(g_blocks.model, static_cast<int>(*type), *index)) return kResultValueOutOfRange;
    uint32_t version = 0;
    if (!ReadUnsignedValue(block, len, &pos, &version) || version != 0) return kResultWrongVersion;
    // Only General blocks carry a model value, read right after the version.
    if (config::BlockTypeOf(static_cast<int>(*type)) == config::kBlockGeneral) {
        uint32_t model = 0;
        if (!ReadUnsignedValue(block, len, &pos, &model)) return kResultWrongDataType;
        if (model != static_cast<uint32_t>(command::CodeOf(g_blocks.model))) return kResultWrongModel;
    }
    return kResultAccepted;
}

// 30 id 12, [0] 935, [1] service, opening tag 2: the start of every ACK.
size_t AckHeader(uint8_t* out, size_t cap, uint8_t invoke_id, uint32_t service) {
    // The ACK stays open at tag 2 so each caller can append its values and then the closing tag.
    size_t n = bacnet::EncodeComplexAckHeader(out, cap, invoke_id, bacnet::kServiceConfirmedPrivateTransfer);
    n += bacnet::EncodeContextUnsigned(out + n, cap - n, 0, kVendorIdentifier);
    n += bacnet::EncodeContextUnsigned(out + n, cap - n, 1, service);
    n += bacnet::EncodeOpeningTag(out + n, cap - n, 2);
    return n;
}

// The private-transfer form of Error: [0] class and code, [1] vendor, [2] service.
void SendTransferError(const bacnet::BacAddress& dest, uint8_t invoke_id, uint32_t vendor, uint32_t service,
                       uint32_t error_class, uint32_t error_code) {
    // 32 bytes hold the Error header, two enumerations and two context Unsigned values; each
    // encoder is given the room that remains.
    uint8_t apdu[32];
    size_t n = bacnet::EncodeErrorPduHeader(apdu, sizeof apdu, invoke_id, bacnet::kServiceConfirmedPrivateTransfer);
    n += bacnet::EncodeOpeningTag(apdu + n, sizeof apdu - n, 0);
    n += bacnet::EncodeApplicationEnumerated(apdu + n, sizeof apdu - n, error_class);
    n += bacnet::EncodeApplicationEnumerated(apdu + n, sizeof apdu - n, error_code);
    n += bacnet::EncodeClosingTag(apdu + n, sizeof apdu - n, 0);
    n += bacnet::EncodeContextUnsigned(apdu + n, sizeof apdu - n, 1, vendor);
    n += bacnet::EncodeContextUnsigned(apdu + n, sizeof apdu - n, 2, service);
    SendReplyApdu(dest, apdu, n);
}

// The --block-fault switch: an Error, Reject or Abort in place of the ACK.
// True when the request is answered (or ignored) that way.
bool AnswerBlockFault(const bacnet::BacAddress& src, uint8_t invoke_id, uint32_t service, bool answered) {
    const BlockFault fault = g_device.faults.block_fault;
    if (fault == BlockFault::kNone) return false;
    const char* kind = fault == BlockFault::kError ? "Error" : fault == BlockFault::kReject ? "Reject" : "Abort";
    const char* request = service == kServiceWrite ? "write" : "read";
    LogRequest(answered, "ConfirmedPrivateTransfer %s block answered with %s", request, kind);
    // A request that is not answered is still logged and counts as handled, so no block is stored
    // or read.
    if (!answered) return true;
    if (fault == BlockFault::kError) {
        SendTransferError(src, invoke_id, kVendorIdentifier, service, kClassServices, kCodeServiceRequestDenied);
    } else if (fault == BlockFault::kReject) {
        SendReject(src, invoke_id, kRejectUnrecognizedService);
    } else {
        SendAbort(src, invoke_id, kAbortSegmentationNotSupported);
    }
    return true;
}

void WriteBlock(const uint8_t* params, size_t len, const bacnet::BacAddress& src,
                const bacnet::ConfirmedRequestHeader& header, bool answered) {
    uint32_t type = 0;
    uint32_t index = 0;
    uint32_t result = CheckBlock(params, len, &type, &index);
    // With --write-result the forced code replaces the checked one, so a valid block can be
    // refused or an invalid one accepted.
    if (g_device.faults.write_result_set) result = g_device.faults.write_result;
    // A block is stored, and the database revision advanced, only when the final code is accepted
    // and the request is answered.
    if (answered && result == kResultAccepted) {
        StoreBlock(static_cast<int>(type), index, params, len);
        ++g_device.database_revision;
    }
    LogRequest(answered, "ConfirmedPrivateTransfer write block %u:%u result %u", type, index, result);
    if (!answered) return;
    uint8_t ack[32];
    // The write ACK is the header, one Unsigned result and the closing tag.
    size_t n = AckHeader(ack, sizeof ack, header.invoke_id, kServiceWrite);
    n += bacnet::EncodeApplicationUnsigned(ack + n, sizeof ack - n, result);
    n += bacnet::EncodeClosingTag(ack + n, sizeof ack - n, 2);
    SendComplexAck(src, header, ack, n);
}

void ReadBlock(const uint8_t* params, size_t len, const bacnet::BacAddress& src,
               const bacnet::ConfirmedRequestHeader& header, bool answered) {
    uint32_t type = 0;
    uint32_t index = 0;
    size_t pos = 0;
    bool decoded =
        ReadUnsignedValue(params, len, &pos, &type) && ReadUnsignedValue(params, len, &pos, &index) && pos == len;
    if (!decoded) {
        LogRequest(answered, "ConfirmedPrivateTransfer read block malformed");
        if (answered) SendReject(src, header.invoke_id, kRejectInvalidTag);
        return;
    }
    // The type is range-checked before the int cast and the model check, so FindBlock is only
    // searched for valid positions; it can still find nothing stored there.
    const StoredBlock* block = type < kBlockTypeCount && BlockInSequence(g_blocks.model, static_cast<int>(type), index)
                                   ? FindBlock(static_cast<int>(type), index)
                                   : nullptr;
    LogRequest(answered, "ConfirmedPrivateTransfer read block %u:%u%s", type, index,
               block == nullptr ? " unknown" : "");
    if (!answered) return;
    if (block == nullptr) {
        // An out-of-range or never-stored block is answered with value-out-of-range, not with a
        // Reject.
        SendTransferError(src, header.invoke_id, kVendorIdentifier, kServiceRead, kClassServices, kCodeValueOutOfRange);
        return;
    }
    // The block's values after its own type and index.
    size_t skip = 0;
    uint32_t ignored = 0;
    if (!ReadUnsignedValue(block->octets, block->length, &skip, &ignored) ||
        !ReadUnsignedValue(block->octets, block->length, &skip, &ignored)) {
        skip = block->length;
    }
    // Static, so the kMaxApdu-sized buffer is kept off the stack; it is reused by every read.
    static uint8_t ack[bacnet::kMaxApdu + 32];
    size_t n = AckHeader(ack, sizeof ack, header.invoke_id, kServiceRead);
    n += bacnet::EncodeApplicationUnsigned(ack + n, sizeof ack - n, type);
    n += bacnet::EncodeApplicationUnsigned(ack + n, sizeof ack - n, index);
    size_t rest = block->length - skip;
    // The +1 leaves room for the one-byte closing tag; a block too large for one ACK is answered
    // with Abort segmentation-not-supported.
    if (rest + 1 > sizeof ack - n) {
        SendAbort(src, header.invoke_id, kAbortSegmentationNotSupported);
        return;
    }
    memcpy(ack + n, block->octets + skip, rest);
    n += rest;
    n += bacnet::EncodeClosingTag(ack + n, sizeof ack - n, 2);
    SendComplexAck(src, header, ack, n);
}

}  // namespace

void HandlePrivateTransfer(void*, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                           const bacnet::ConfirmedRequestHeader& header) {
    uint32_t vendor = 0;
    uint32_t service = 0;
    size_t pos = 0;
    size_t params = 0;
    size_t params_end = 0;
    // The request must be [0] vendor, [1] service and an opening tag 2 whose matching closing tag
    // ends the data exactly.
    bool decoded = bacnet::ReadContextUnsigned(data, len, &pos, 0, &vendor) &&
                   bacnet::ReadContextUnsigned(data, len, &pos, 1, &service) &&
                   bacnet::ReadOpeningTag(data, len, &pos, 2);
    // The parameters start just after the opening tag; when decoding failed they are never used,
    // because the request is refused below.
    params = pos;
    decoded = decoded && FindClosingTag(data, len, &pos, 2, &params_end) && pos == len;
    // Whether to answer is decided once here and passed down, so every path logs its request and
    // sends only when answered.
    bool answered = TakeAnswerTurn(true);
    uint8_t reject = 0;
    // Empty data lacks its required parameters; any other decode failure is an invalid tag.
    if (!decoded) reject = len == 0 ? kRejectMissingRequiredParameter : kRejectInvalidTag;
    if (RefuseUnusableRequest("ConfirmedPrivateTransfer", answered, header, reject, src)) return;
    // The Error echoes the requester's own vendor and service numbers.
    if (vendor != kVendorIdentifier || (service != kServiceRead && service != kServiceWrite)) {
        LogRequest(answered, "ConfirmedPrivateTransfer vendor %u service %u not supported", vendor, service);
        if (answered) {
            SendTransferError(src, header.invoke_id, vendor, service, kClassServices,
                              kCodeOptionalFunctionalityNotSupported);
        }
        return;
    }
    // The --block-fault switch applies only after the vendor and service are known, so unsupported
    // services still get their own Error.
    if (AnswerBlockFault(src, header.invoke_id, service, answered)) return;
    if (service == kServiceWrite) {
        // The parameters are the octets between opening tag 2 and its closing tag.
        WriteBlock(data + params, params_end - params, src, header, answered);
    } else {
        ReadBlock(data + params, params_end - params, src, header, answered);
    }
}

}  // namespace tw::sim
