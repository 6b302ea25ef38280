/*
 * Loads a HEX image back into the simulator line by line. Each line is parsed into an APDU and
 * checked to be a confirmed request; it is then either stored as a configuration block
 * (ConfirmedPrivateTransfer service 1) or applied as a WriteProperty to an object. LoadImage stops
 * at the first line that fails and reports its line number, and ApplyImageFile opens the file,
 * runs LoadImage and prints that message. Lines applied before a failing line stay applied. Blocks
 * must belong to g_blocks.model's sequence, so the store's model has to be set before loading.
 */
#include "sim_image_load.h"

#include <cstdint>
#include <cstring>

#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "bacnet/private_transfer.h"
#include "bacnet/tagged_fields.h"
#include "sim_blocks.h"
#include "sim_property.h"
#include "sim_reply.h"

namespace tw::sim {

namespace {

constexpr uint8_t kServiceWriteProperty = 15;
constexpr uint32_t kBlockWrite = 1;
// "LLLL" and two digits per octet of one APDU, CR LF, terminator.
constexpr size_t kLineCap = 4 + 2 * bacnet::kMaxApdu + 4;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The APDU of one image line; 0 when the line is not one.
size_t ParseLine(const char* line, uint8_t* apdu, size_t cap) {
    // CR and LF are cut off, so lines with either line ending parse alike.
    size_t len = strcspn(line, "\r\n");
    if (len < 4) return 0;
    size_t count = 0;
    for (int i = 0; i < 4; ++i) {
        int d = HexDigit(line[i]);
        if (d < 0) return 0;
        count = count * 16 + static_cast<size_t>(d);
    }
    // The declared length must match the digits exactly: "0003" must be followed by 6 digits,
    // giving a 10-character line; a zero length or one above cap rejects the line.
    if (count == 0 || count > cap || len != 4 + 2 * count) return 0;
    for (size_t i = 0; i < count; ++i) {
        int hi = HexDigit(line[4 + 2 * i]);
        int lo = HexDigit(line[5 + 2 * i]);
        if (hi < 0 || lo < 0) return 0;
        apdu[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return count;
}

bool StoreBlockWrite(const uint8_t* data, size_t len) {
    uint32_t vendor = 0;
    uint32_t service = 0;
    size_t pos = 0;
    size_t params_end = 0;
    // The parameters must be context tag 0 (vendor) and context tag 1 (service number), followed
    // by opening tag 2 around the block's values; the vendor value itself is not compared.
    if (!bacnet::ReadContextUnsigned(data, len, &pos, 0, &vendor) ||
        !bacnet::ReadContextUnsigned(data, len, &pos, 1, &service) || service != kBlockWrite ||
        !bacnet::ReadOpeningTag(data, len, &pos, 2)) {
        return false;
    }
    const size_t params = pos;
    // Closing tag 2 must end the APDU; params_end marks where its contents stop.
    if (!FindClosingTag(data, len, &pos, 2, &params_end) || pos != len) return false;
    size_t at = params;
    uint32_t type = 0;
    uint32_t index = 0;
    bacnet::AppValue v;
    // The first two values must be application unsigned values giving type and index, which also
    // open the octets handed to StoreBlock.
    int n = bacnet::DecodeApplicationValue(data + at, params_end - at, &v);
    if (n <= 0 || v.tag != bacnet::kTagUnsigned) return false;
    type = v.value.unsigned_value;
    at += static_cast<size_t>(n);
    n = bacnet::DecodeApplicationValue(data + at, params_end - at, &v);
    if (n <= 0 || v.tag != bacnet::kTagUnsigned) return false;
    index = v.value.unsigned_value;
    // The type is checked against the array size before BlockInSequence, so an out-of-range type
    // never reaches the store.
    if (type >= static_cast<uint32_t>(kBlockTypeCount) ||
        !BlockInSequence(g_blocks.model, static_cast<int>(type), index)) {
        return false;
    }
    // Stores the whole contents of tag 2, type and index included, which is the same form
    // WriteImage sends back out from block->octets.
    StoreBlock(static_cast<int>(type), index, data + params, params_end - params);
    return true;
}

bool ApplyWriteProperty(const uint8_t* data, size_t len) {
    WritePropertyRequest w;
    // A nonzero reject code from decoding fails the line; the error class and code of a refused
    // write are discarded.
    if (DecodeWritePropertyRequest(data, len, &w) != 0) return false;
    uint32_t error_class = 0;
    uint32_t error_code = 0;
    return WriteObjectProperty(w.type, w.instance, w.property, w.index, data + w.values, w.values_end - w.values,
                               &error_class, &error_code);
}

}  // namespace

bool LoadImage(FILE* f, char* error, size_t cap) {
    static char line[kLineCap];
    static uint8_t apdu[bacnet::kMaxApdu];
    int number = 0;
    while (fgets(line, sizeof line, f) != nullptr) {
        ++number;
        // Blank lines are skipped but still counted, so reported line numbers match the file.
        if (strcspn(line, "\r\n") == 0) continue;
        const size_t n = ParseLine(line, apdu, sizeof apdu);
        // A confirmed request: type, max-segments/APDU, invoke ID, service.
        bool ok = n > 4 && (apdu[0] & 0xF0) == 0x00;
        // apdu[3] is the service choice; the service parameters start after those four header
        // octets.
        if (ok && apdu[3] == bacnet::kServiceConfirmedPrivateTransfer) {
            ok = StoreBlockWrite(apdu + 4, n - 4);
        } else if (ok && apdu[3] == kServiceWriteProperty) {
            ok = ApplyWriteProperty(apdu + 4, n - 4);
        } else {
            ok = false;
        }
        if (!ok) {
            snprintf(error, cap, "line %d: not a block write or trend-log write this controller takes", number);
            return false;
        }
    }
    return true;
}

bool ApplyImageFile(const char* path) {
    FILE* image = fopen(path, "rb");
    if (image == nullptr) {
        fprintf(stderr, "tarnwick-sim: cannot open %s\n", path);
        return false;
    }
    char error[256];
    const bool ok = LoadImage(image, error, sizeof error);
    // The file is closed before the error is printed, so the handle is released on both paths.
    fclose(image);
    if (!ok) fprintf(stderr, "tarnwick-sim: %s: %s\n", path, error);
    return ok;
}

}  // namespace tw::sim
