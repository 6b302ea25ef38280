/*
 * Turns the stored configuration into a HEX image. WriteImage walks the model's block sequence and
 * then the trend logs; it encodes each stored block as a ConfirmedPrivateTransfer request and each
 * trend-log property as a WriteProperty request, then hands each APDU to WriteHexLine. WriteDump
 * writes the image to a temporary file and renames it over the target only when every write and
 * the close succeeded. WriteImage's encoding buffers are static and are reused by every call.
 */
#include "sim_dump.h"

#include <cstring>

#include "bacnet/limits.h"
#include "bacnet/private_transfer.h"
#include "bacnet/write_property.h"
#include "config/block_sequence.h"
#include "config/records.h"
#include "sim_blocks.h"
#include "sim_device.h"
#include "sim_options.h"
#include "sim_trend_logs.h"

namespace tw::sim {

bool WriteHexLine(FILE* f, const uint8_t* apdu, size_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    // Room for four length digits, two digits per octet of the largest APDU, and CR LF; the length
    // check below keeps every write inside it.
    char line[4 + 2 * bacnet::kMaxApdu + 2];
    if (length > bacnet::kMaxApdu) return false;
    size_t n = 0;
    // The length goes out as four hex digits, high octet first; 300 octets gives "012C".
    const uint8_t head[2] = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)};
    for (uint8_t b : head) {
        line[n++] = kHex[b >> 4];
        line[n++] = kHex[b & 0x0F];
    }
    for (size_t i = 0; i < length; ++i) {
        line[n++] = kHex[apdu[i] >> 4];
        line[n++] = kHex[apdu[i] & 0x0F];
    }
    line[n++] = '\r';
    line[n++] = '\n';
    return fwrite(line, 1, n, f) == n;
}

bool WriteImage(FILE* f) {
    static uint8_t apdu[bacnet::kMaxApdu];
    static uint8_t values[bacnet::kMaxApdu];
    bool ok = true;
    command::ControllerModel model = g_blocks.model;
    for (config::BlockType type = config::kBlockGeneral; ok && type != config::kBlockEnd;
         type = config::NextBlockType(model, type)) {
        int32_t last = config::LastBlockIndex(model, type);
        for (int32_t index = 0; ok && index <= last; ++index) {
            const StoredBlock* block = FindBlock(config::BlockCode(type), static_cast<uint32_t>(index));
            // Blocks that were never stored are skipped, so the image holds only what was loaded
            // or written.
            if (block == nullptr) continue;
            bacnet::PrivateTransferData data;
            data.vendor_id = kVendorIdentifier;
            data.service_number = 1;
            data.parameters = block->octets;
            data.parameters_len = block->length;
            size_t n = bacnet::EncodePrivateTransfer(apdu, sizeof apdu, 0, data);
            // An APDU that fails to encode is left out and the dump goes on; only a failed file
            // write stops it.
            if (n > 0) ok = WriteHexLine(f, apdu, n);
        }
    }
    for (uint32_t i = 0; ok && i < g_trend_logs.count; ++i) {
        size_t count = TrendLogSequenceLength(i);
        for (size_t k = 0; ok && k < count; ++k) {
            uint32_t property = kTrendLogSequence[k];
            ReadResult v = ReadTrendLogProperty(i, property, bacnet::kNoArrayIndex, values, sizeof values);
            // A property that reads as an error or an abort is left out of the image.
            if (v.status != ReadStatus::kValue) continue;
            size_t n = bacnet::EncodeWritePropertyRequest(apdu, sizeof apdu, 0, kObjectTrendLog, i, property, values,
                                                          v.length);
            if (n > 0) ok = WriteHexLine(f, apdu, n);
        }
    }
    return ok;
}

bool WriteDump(const char* path) {
    char temporary[kPathCap + 8];
    int len = snprintf(temporary, sizeof temporary, "%s.tmp", path);
    if (len < 0 || static_cast<size_t>(len) >= sizeof temporary) {
        fprintf(stderr, "sim: device %u: dump file name too long\n", g_device.instance);
        return false;
    }
    FILE* f = fopen(temporary, "wb");
    if (f == nullptr) {
        fprintf(stderr, "sim: device %u: cannot write %s\n", g_device.instance, temporary);
        return false;
    }
    bool ok = WriteImage(f);
    // fclose runs even after a failed image so that the handle is released, and a failed close
    // also fails the dump.
    ok = fclose(f) == 0 && ok;
    // The rename happens only when everything succeeded, so on failure the target keeps its
    // earlier content and the temporary file is removed.
    ok = ok && rename(temporary, path) == 0;
    if (!ok) {
        fprintf(stderr, "sim: device %u: cannot write %s\n", g_device.instance, path);
        remove(temporary);
    }
    return ok;
}

}  // namespace tw::sim
