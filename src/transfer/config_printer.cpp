#include "transfer/config_printer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bacnet/enum_text.h"
#include "command/command_state.h"
#include "config/controller_models.h"
#include "config/records.h"
#include "transfer/block_decoder.h"
#include "transfer/block_check.h"
#include "transfer/block_values.h"
#include "transfer/print_repair.h"
#include "transfer/print_text.h"
#include "transfer/section_read_back.h"
#include "transfer/transfer_state.h"

namespace tw::transfer {
namespace {

// Decodes the block into printer's record of its type; false when it does
// not decode whole (the record is then left as it was).
bool DecodeRecord(TransferState& ctx, config::BlockType block_type, BlockValues* v) {
    switch (block_type) {
        case config::kBlockGeneral:
            return DecodeGeneral(v, &ctx.printer.general);
        case config::kBlockAnalogInput:
            return DecodeAnalogInput(v, &ctx.printer.analog_input);
        case config::kBlockDigitalInput:
            return DecodeDigitalInput(v, &ctx.printer.digital_input);
        case config::kBlockAnalogOutput:
            return DecodeAnalogOutput(v, &ctx.printer.analog_output);
        case config::kBlockDigitalOutput:
            return DecodeDigitalOutput(v, &ctx.printer.digital_output);
        case config::kBlockMeter:
            // The general block read last tells how a meter block ends.
            return DecodeMeter(v, command::ModelOf(ctx.printer.general.controller_type), &ctx.printer.meter);
        default:
            return DecodeModbusPoint(v, &ctx.printer.modbus_point);
    }
}

// The section of printer's record, into the command's text file.
void PrintRecord(TransferState& ctx, config::BlockType block_type, uint8_t block_index) {
    switch (block_type) {
        case config::kBlockGeneral:
            PrintGeneralSection(ctx, ctx.printer.general);
            break;
        case config::kBlockAnalogInput:
            PrintAnalogInput(ctx, block_index, ctx.printer.analog_input);
            break;
        case config::kBlockDigitalInput:
            PrintDigitalInput(ctx, block_index, ctx.printer.digital_input);
            break;
        case config::kBlockAnalogOutput:
            PrintAnalogOutput(ctx, block_index, ctx.printer.analog_output);
            break;
        case config::kBlockDigitalOutput:
            PrintDigitalOutput(ctx, block_index, ctx.printer.digital_output);
            break;
        case config::kBlockMeter:
            PrintMeter(ctx, block_index, ctx.printer.meter, command::ModelOf(ctx.printer.general.controller_type));
            break;
        default:
            PrintModbusPoint(ctx, block_index, ctx.printer.modbus_point);
            break;
    }
}

// The key of line `line` (from 1) of `text`, into `key`.
void KeyOfLine(const std::string& text, long line, char* key, size_t size) {
    size_t at = 0;
    for (long i = 1; i < line && at != std::string::npos; ++i) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    key[0] = '\0';
    if (at == std::string::npos || at >= text.size()) return;
    size_t colon = text.find(':', at);
    size_t eol = text.find('\n', at);
    if (colon == std::string::npos || (eol != std::string::npos && colon > eol)) return;
    size_t begin = text.find_first_not_of(' ', at);
    size_t end = colon;
    while (end > begin && text[end - 1] == ' ') --end;
    snprintf(key, size, "%.*s", static_cast<int>(end - begin), text.c_str() + begin);
}

// Prints printer's record; while the section would not read back, changes
// the record at the failing key and prints it again, a bounded number of
// times. Returns the text to keep (the last one printed).
std::string PrintReadable(TransferState& ctx, config::BlockType block_type, uint8_t block_index) {
    constexpr int kMaxRepairs = 24;
    std::string text;
    char last_key[64] = "";
    int attempt = 0;
    for (int round = 0; round <= kMaxRepairs; ++round) {
        {
            SectionCapture capture(ctx);
            PrintRecord(ctx, block_type, block_index);
            if (!capture.active()) return text;  // printed straight
            text = capture.End();
        }
        std::string failure;
        if (SectionReadsBack(ctx, block_type, block_index, text, &failure)) break;
        const long line = strtol(failure.c_str() + (failure.rfind("Line ", 0) == 0 ? 5 : 0), nullptr, 10);
        char key[64];
        KeyOfLine(text, line, key, sizeof key);
        attempt = strcmp(key, last_key) == 0 ? attempt + 1 : 0;
        snprintf(last_key, sizeof last_key, "%s", key);
        if (!RepairRecord(ctx, block_type, key, failure.c_str(), attempt)) break;
    }
    return text;
}

void SectionName(TransferState& ctx, config::BlockType block_type, uint8_t block_index, char* out, size_t size) {
    static const char* const kNames[] = {"General",       "Analog Input", "Digital Input", "Analog Output",
                                         "Digital Output", "Meter",       "Modbus Point"};
    if (block_type == config::kBlockGeneral) {
        snprintf(out, size, "%s", kNames[0]);
        return;
    }
    const int code = config::BlockCode(block_type);
    const char* name = code >= 0 && code < 7 ? kNames[code] : "Block";
    if (block_type == config::kBlockMeter) {
        name = command::ModelOf(ctx.printer.general.controller_type) == command::kQtr5100WM ? "Wireless Meter"
                                                                                            : "M-Bus Meter";
    }
    snprintf(out, size, "%s: %d", name, block_index);
}

// Values a digital input carries after its trigger type.
size_t DigitalInputTail(const config::DigitalInputConfig& r) {
    if (r.scaling != config::kNoScaling) return r.filter != config::kNoFilter ? 3 : 2;
    return r.filter != config::kNoFilter ? 1 : 0;
}

}  // namespace

void PrintBlock(TransferState& ctx, uint8_t block_code, uint8_t block_index, const uint8_t* data, size_t len) {
    const config::BlockType block_type = config::BlockTypeOf(block_code);
    BlockValues v = StartValues(data, len);
    TakeUnsigned(&v);  // the 0 after type and index: only its tag counts
    if (!v.ok) return;
    if (static_cast<int>(block_index) > config::HighestBlockIndex(ctx.ControllerType, block_type)) return;

    // Each record is replaced only by a block that decodes whole.
    if (!DecodeRecord(ctx, block_type, &v)) return;
    // Printed into a scratch file first: the section is read back as Set
    // Config will read it, and whatever would not go back as it came is named.
    const std::string text = PrintReadable(ctx, block_type, block_index);
    if (text.empty()) return;  // no scratch file: printed straight, unchecked
    AppendToTextFile(ctx, text);
    char section[48];
    SectionName(ctx, block_type, block_index, section, sizeof section);
    const command::ControllerModel controller_type = command::ModelOf(ctx.printer.general.controller_type);
    CheckPrintedBlock(ctx, block_type, block_index, data, len, text, section, controller_type,
                      block_type == config::kBlockDigitalInput ? DigitalInputTail(ctx.printer.digital_input) : 0);
}

const char* ObjectTypeText(uint32_t object_type, char* out, size_t size) {
    if (out == nullptr || size == 0) return out;
    snprintf(out, size, "%s",
             bacnet::EnumText(bacnet::kObjectTypeNames, object_type, bacnet::kObjectTypeProprietaryFrom));
    for (char* p = out; *p != '\0'; ++p) {
        if (*p == '-') *p = ' ';
    }
    return out;
}

}  // namespace tw::transfer
