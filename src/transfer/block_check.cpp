/*
 * Checks that a configuration block received from a device survives being printed and read back.
 * The printed section is parsed by the section reader and encoded again, and the received and
 * re-encoded value streams are walked side by side. Values are compared by meaning rather than by
 * octets: numbers by their decoded value, texts by their characters. Each difference is reported
 * as a loss under the field's configuration key, or as "value N" once past the known keys.
 * TaggedValueText gives the short text used in those reports.
 */
#include "transfer/block_check.h"

#include <cstdio>
#include <cstring>

#include "bacnet/bacnet_types.h"
#include "bacnet/device_text.h"
#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "command/loss_report.h"
#include "config/block_encoder.h"
#include "config/config_state.h"
#include "config/section_readers.h"
#include "transfer/block_field_names.h"
#include "transfer/section_read_back.h"

namespace tw::transfer {

namespace {

// One application-tagged value: its tag, where its content is, and its
// whole extent.
struct Value {
    bool present = false;
    uint8_t tag = 0;
    const uint8_t* start = nullptr;
    const uint8_t* content = nullptr;
    uint32_t lvt = 0;  // content length, or the Boolean's value
    size_t size = 0;   // header and content
};

// Decodes only application tags. A context tag, a bad header, or content running past `left` gives
// an absent value. A Boolean has no content octets; its value sits in lvt.
Value ValueAt(const uint8_t* p, size_t left) {
    Value v;
    bacnet::TagHeader h;
    size_t hs = bacnet::DecodeTagHeader(p, left, &h);
    if (hs == 0 || h.context) return v;
    const size_t content = h.number == bacnet::kTagBoolean ? 0 : h.lvt;
    if (content > left - hs) return v;
    v.present = true;
    v.start = p;
    v.tag = h.number;
    v.content = p + hs;
    v.lvt = h.lvt;
    v.size = hs + content;
    return v;
}

struct Walk {
    const uint8_t* data;
    size_t len;
    size_t pos = 0;
    Value Next() {
        if (pos >= len) return Value{};
        Value v = ValueAt(data + pos, len - pos);
        // An undecodable value ends the walk: pos jumps to len, so every later Next returns an
        // absent value.
        pos = v.present ? pos + v.size : len;
        return v;
    }
};

// Texts are compared as the characters they stand for, whatever their set.
struct TextBuffers {
    // Room for every character as up to four UTF-8 octets, plus the terminator.
    char a[bacnet::kMaxStringLen * 4 + 1];
    char b[bacnet::kMaxStringLen * 4 + 1];
};

// Shown: UTF-8 with escapes. Exact: the characters themselves (false when
// they have no UTF-8 form).
bool TextOf(const Value& v, char* out, size_t cap, bool exact) {
    out[0] = '\0';
    bacnet::CharString s;
    // An empty string is an empty text, with no decoding.
    if (v.lvt == 0) return true;
    // The decoder must consume exactly the lvt octets, or the text counts as unreadable.
    if (bacnet::DecodeCharacterString(v.content, v.lvt, v.lvt, &s) != v.lvt) return false;
    if (exact) return bacnet::DeviceTextExact(s, out, cap);
    bacnet::DeviceTextToUtf8(s, out, cap, nullptr);
    return true;
}

bool Same(const Value& a, const Value& b) {
    if (a.present != b.present || a.tag != b.tag) return false;
    switch (a.tag) {
        case bacnet::kTagBoolean: return (a.lvt != 0) == (b.lvt != 0);
        case bacnet::kTagUnsigned: {
            uint32_t x = 0, y = 0;
            bacnet::DecodeUnsigned(a.content, a.lvt, a.lvt, &x);
            bacnet::DecodeUnsigned(b.content, b.lvt, b.lvt, &y);
            // Values wider than four octets never count as equal, since they do not fit the 32-bit
            // decode.
            return x == y && a.lvt <= 4 && b.lvt <= 4;
        }
        case bacnet::kTagSigned: {
            int32_t x = 0, y = 0;
            bacnet::DecodeSigned(a.content, a.lvt, a.lvt, &x);
            bacnet::DecodeSigned(b.content, b.lvt, b.lvt, &y);
            return x == y && a.lvt <= 4 && b.lvt <= 4;
        }
        case bacnet::kTagCharacterString: {
            TextBuffers texts;
            // If either side has no exact UTF-8 form, the values count as different.
            return TextOf(a, texts.a, sizeof texts.a, true) && TextOf(b, texts.b, sizeof texts.b, true) &&
                   strcmp(texts.a, texts.b) == 0;
        }
        default:
            // Other tags, Real among them, must match octet for octet, so 0.0 and -0.0 differ.
            return a.lvt == b.lvt && memcmp(a.content, b.content, a.lvt) == 0;
    }
}

void Text(const Value& v, char* out, size_t cap) {
    if (!v.present) {
        snprintf(out, cap, "%s", "nothing");
        return;
    }
    TaggedValueText(v.start, v.size, out, cap);
}

// A printed section read back and encoded again.
struct ReadBackBlock {
    config::ConfigState* ctx;
    config::BlockType type;
    uint8_t index;
    uint8_t block[bacnet::kMaxApdu];
    size_t len;
};

// The callback ReadBack runs. It reads the section of the stored type and index from the state and
// re-encodes it into block. It returns false when there is no record or the encoding is empty.
bool ReadAndEncode(void* context) {
    ReadBackBlock& read_back = *static_cast<ReadBackBlock*>(context);
    config::ConfigState& ctx = *read_back.ctx;
    const void* record = config::ReadSection(ctx, read_back.type, read_back.index);
    if (record == nullptr) return false;
    read_back.len =
        config::EncodeBlock(ctx, read_back.type, read_back.index, record, read_back.block, sizeof read_back.block);
    return read_back.len > 0;
}

bool ReadBackBlockOf(config::ConfigState& ctx, config::BlockType type, uint8_t index, const std::string& printed,
                     ReadBackBlock* read_back, std::string* failure) {
    read_back->ctx = &ctx;
    read_back->type = type;
    read_back->index = index;
    // Zeroed first, so a failed read back leaves an empty block.
    read_back->len = 0;
    return ReadBack(ctx, printed, "Trend Log : 0\r\n", ReadAndEncode, read_back, failure);
}

}  // namespace

void TaggedValueText(const uint8_t* p, size_t len, char* out, size_t cap) {
    if (cap == 0) return;
    Value v = ValueAt(p, len);
    if (!v.present) {
        snprintf(out, cap, "%s", "(undecodable)");
        return;
    }
    switch (v.tag) {
        case bacnet::kTagBoolean: snprintf(out, cap, "%s", v.lvt != 0 ? "true" : "false"); return;
        case bacnet::kTagUnsigned: {
            uint32_t x = 0;
            bacnet::DecodeUnsigned(v.content, v.lvt, v.lvt, &x);
            snprintf(out, cap, "%lu", static_cast<unsigned long>(x));
            return;
        }
        case bacnet::kTagSigned: {
            int32_t x = 0;
            bacnet::DecodeSigned(v.content, v.lvt, v.lvt, &x);
            snprintf(out, cap, "%ld", static_cast<long>(x));
            return;
        }
        case bacnet::kTagReal: {
            float x = 0.0f;
            bacnet::DecodeReal(v.content, v.lvt, v.lvt, &x);
            snprintf(out, cap, "%.9g", static_cast<double>(x));
            return;
        }
        case bacnet::kTagCharacterString: {
            char text[bacnet::kMaxStringLen * 4 + 1];
            TextOf(v, text, sizeof text, false);
            // Long texts are named by their start.
            snprintf(out, cap, "\"%.80s%s\"", text, strlen(text) > 80 ? "..." : "");
            return;
        }
        default: {
            size_t n = 0;
            out[0] = '\0';
            // Writes the hex of at most 32 content octets, two digits each, and stops once fewer
            // than three places remain for a pair and the terminator; a cap of 8 holds three
            // octets.
            for (uint32_t i = 0; i < v.lvt && i < 32 && n + 3 < cap; ++i) {
                n += static_cast<size_t>(snprintf(out + n, cap - n, "%02x", v.content[i]));
            }
            return;
        }
    }
}

bool SectionReadsBack(config::ConfigState& ctx, config::BlockType type, uint8_t index, const std::string& printed,
                      std::string* failure) {
    ReadBackBlock read_back;
    return ReadBackBlockOf(ctx, type, index, printed, &read_back, failure);
}

size_t CheckPrintedBlock(config::ConfigState& ctx, config::BlockType type, uint8_t index, const uint8_t* data,
                         size_t len, const std::string& printed, const char* section,
                         command::ControllerModel controller_type, size_t tail_count) {
    std::string failure;
    ReadBackBlock read_back;
    if (!ReadBackBlockOf(ctx, type, index, printed, &read_back, &failure)) {
        command::ReportLoss(ctx, section, "the whole section", "as printed", failure.c_str());
        // A section that does not read back counts as one warning for the whole section.
        return 1;
    }
    Walk received{data, len};
    received.Next();  // the Unsigned 0 after type and index
    // `data` starts after the type and index, while the re-encoded block begins with them, so the
    // two walks skip different counts to line up on the first field.
    Walk again{read_back.block, read_back.len};
    for (int i = 0; i < 3; ++i) again.Next();  // type, index, 0

    BlockFieldNames names;
    NamesOfBlock(type, controller_type, tail_count, &names);
    size_t warnings = 0;
    // Twice the name limit bounds the walk; it ends early once both sides run out.
    for (size_t i = 0; i < kMaxBlockFields * 2; ++i) {
        Value a = received.Next();
        Value b = again.Next();
        if (!a.present && !b.present) break;
        if (Same(a, b)) continue;
        char field[32];
        snprintf(field, sizeof field, "value %zu", i + 1);
        char device_text[128];
        char file_text[128];
        // A value present on only one side is reported with "nothing" for the other.
        Text(a, device_text, sizeof device_text);
        Text(b, file_text, sizeof file_text);
        // Position i names the field: i = 0 is the first value after the leading 0, which is
        // "Object Type" for point blocks; beyond the names the field is "value i+1".
        command::ReportLoss(ctx, section, i < names.count ? names.name[i] : field, device_text, file_text);
        ++warnings;
    }
    return warnings;
}

}  // namespace tw::transfer
