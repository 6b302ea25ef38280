// Digital output sections: a plain binary output, or one of the controller's
// built-in behaviours (passing digital inputs through, reset pulses).
#include <cstring>

#include "config/io_keys.h"
#include "config/reader.h"
#include "config/section_keys.h"
#include "config/section_readers.h"
#include "config/config_state.h"

namespace tw::config {

namespace {

// Stored in output_mode; the mode picks the object-type table and what mode_word1 and mode_word2
// hold.
enum : int32_t { kModeNormal = 0, kModePassThrough = 1, kModeResetPulse = 2, kModeSynchResetPulse = 3 };

const Keyword kOutputModes[] = {
    {"NORMAL", kModeNormal},
    {"DIGITAL", kModeNormal},
    {"PASS THROUGH", kModePassThrough},
    {"RESET PULSE", kModeResetPulse},
    {"SYNCH RESET PULSE", kModeSynchResetPulse},
};

// Built-in modes may publish only a value object, code 5.
const Keyword kValueObjectTypes[] = {{"DV", 5}, {"DIGITAL VALUE", 5}, {"BV", 5}, {"BINARY VALUE", 5}};

// DO and BO give 3; DV and BV give 5.
const Keyword kBinaryObjectTypes[] = {
    {"DO", 3}, {"DIGITAL OUTPUT", 3}, {"BO", 3}, {"BINARY OUTPUT", 3},
    {"DV", 5}, {"DIGITAL VALUE", 5}, {"BV", 5}, {"BINARY VALUE", 5},
};

constexpr size_t kMaskDigits = 8;

bool ReadObjectType(ConfigState& ctx, DigitalOutputConfig* dout) {
    int32_t code = 0;
    // The built-in behaviours drive the output themselves, so BACnet may only
    // see it as a value object.
    int ok = dout->output_mode == kModeNormal
                 ? ExpectKeyword(ctx, "Object Type", kBinaryObjectTypes,
                                 "Object Type must be one of: DO, BO, DV, BV, DIGITAL OUTPUT, BINARY OUTPUT, "
                                 "DIGITAL VALUE or BINARY VALUE",
                                 &code)
                 : ExpectKeyword(ctx, "Object Type", kValueObjectTypes,
                                 "In PASS THROUGH or RESET PULSE modes, Object Type must be one of: DV, BV, "
                                 "DIGITAL VALUE or BINARY VALUE",
                                 &code);
    // An unlisted object type fails the section before the common keys are read.
    if (!ok) return false;
    dout->object_type = static_cast<uint32_t>(code);
    return true;
}

// Input Mask: digital input 1 first, as bit 7.
bool ReadInputMask(ConfigState& ctx, uint16_t* mask) {
    // The mask is required: any result other than kKeyMatched returns false with no message from
    // here.
    if (ExpectKey(ctx, "Input Mask", kText, 0) != kKeyMatched) return false;
    const char* v = ctx.reader.value;
    // The value must be exactly 8 characters; shorter or longer is rejected before any digit is
    // checked.
    bool ok = strlen(v) == kMaskDigits;
    uint16_t bits = 0;
    // The loop stops at the first character that is not 0 or 1, and the error below is reported.
    for (size_t i = 0; ok && i < kMaskDigits; ++i) {
        if (v[i] != '0' && v[i] != '1') ok = false;
        // Digits shift in most significant first, so "11000000" gives 0xC0: inputs 1 and 2 become
        // bits 7 and 6.
        bits = static_cast<uint16_t>((bits << 1) | (v[i] == '1' ? 1 : 0));
    }
    if (!ok) {
        return ReportError(
            ctx,
            "Input Mask must be an 8 digit number with 1s and 0s only.\n e.g. 11000000 means pass through digital "
            "inputs 1 and 2");
    }
    *mask = bits;
    return true;
}

// Fills the two mode words in the order the keys appear: Interval and Duration for both reset
// pulse modes, Input Mask and Minimum Width for pass through.
bool ReadModeWords(ConfigState& ctx, DigitalOutputConfig* dout) {
    int64_t n = 0;
    switch (dout->output_mode) {
        case kModeResetPulse:
        case kModeSynchResetPulse:
            // The range 0 to 65535 matches the uint16_t words, so the casts keep the value.
            if (!ExpectNumberInRange(ctx, "Interval", 0, 65535, "Interval must be between 0 and 65535", &n)) return false;
            dout->mode_word1 = static_cast<uint16_t>(n);
            if (!ExpectNumberInRange(ctx, "Duration", 0, 65535, "Duration must be between 0 and 65535", &n)) return false;
            dout->mode_word2 = static_cast<uint16_t>(n);
            return true;
        case kModePassThrough:
            if (!ReadInputMask(ctx, &dout->mode_word1)) return false;
            if (!ExpectNumberInRange(ctx, "Minimum Width", 0, 65535, "Minimum Width must be between 0 and 65535", &n)) {
                return false;
            }
            dout->mode_word2 = static_cast<uint16_t>(n);
            return true;
        default:
            return true;  // NORMAL: both words stay 0
    }
}

}  // namespace

// Resets the shared record first, so a NORMAL output leaves both mode words at 0.
const DigitalOutputConfig* ReadDigitalOutput(ConfigState& ctx, uint8_t index) {
    DigitalOutputConfig* dout = &ctx.sections.digital_output;
    *dout = DigitalOutputConfig{};

    if (!ExpectHeader(ctx, "Digital Output", index)) return nullptr;

    int32_t mode = 0;
    // SYNCH RESET PULSE is accepted though the message does not name it.
    if (!ExpectKeyword(ctx, "Output Mode", kOutputModes,
                       "Input Mode must be one of: NORMAL, DIGITAL, RESET PULSE or PASS THROUGH ", &mode)) {
        return nullptr;
    }
    dout->output_mode = static_cast<uint8_t>(mode);

    // The key order is fixed: Output Mode, Polarity (for every mode), Object Type, the common
    // point keys, then the mode keys.
    if (!ReadPolarity(ctx, &dout->polarity)) return nullptr;
    if (!ReadObjectType(ctx, dout)) return nullptr;
    if (!ReadCommonPointKeys(ctx, &dout->object_id, dout->name, dout->description, dout->device_type)) return nullptr;
    // The mode keys come last because the output mode read earlier decides which keys they are.
    if (!ReadModeWords(ctx, dout)) return nullptr;
    return dout;
}

}  // namespace tw::config
