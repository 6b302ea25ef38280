#include "transfer/config_printer.h"

#include <cstdio>

#include "bacnet/enum_text.h"
#include "command/command_state.h"
#include "config/records.h"
#include "transfer/block_decoder.h"
#include "transfer/block_check.h"
#include "transfer/block_values.h"
#include "transfer/print_text.h"
#include "transfer/section_read_back.h"

namespace tw::transfer {
namespace {

// Highest index a device may report for a block type; -1 for none.
int LastIndexOf(uint8_t block_type) {
    switch (block_type) {
        case config::kBlockGeneral:
            return 0;
        case config::kBlockAnalogInput:
        case config::kBlockDigitalInput:
        case config::kBlockAnalogOutput:
        case config::kBlockDigitalOutput:
            return 7;
        case config::kBlockMeter:
            return command::g.ControllerType == command::kQtr5100WM ? 7 : 62;
        case config::kBlockModbusPoint:
            return 62;
        default:
            return -1;
    }
}

}  // namespace

namespace {

// The section as the decoded record prints it, straight into the text file.
void PrintDecoded(uint8_t block_type, uint8_t block_index, BlockValues* v, bool* printed) {
    *printed = false;
    // Each record is replaced only by a block that decodes whole.
    switch (block_type) {
        case config::kBlockGeneral:
            if (!DecodeGeneral(v, &printer.general)) return;
            PrintGeneralSection(printer.general);
            break;
        case config::kBlockAnalogInput:
            if (!DecodeAnalogInput(v, &printer.analog_input)) return;
            PrintAnalogInput(block_index, printer.analog_input);
            break;
        case config::kBlockDigitalInput:
            if (!DecodeDigitalInput(v, &printer.digital_input)) return;
            PrintDigitalInput(block_index, printer.digital_input);
            break;
        case config::kBlockAnalogOutput:
            if (!DecodeAnalogOutput(v, &printer.analog_output)) return;
            PrintAnalogOutput(block_index, printer.analog_output);
            break;
        case config::kBlockDigitalOutput:
            if (!DecodeDigitalOutput(v, &printer.digital_output)) return;
            PrintDigitalOutput(block_index, printer.digital_output);
            break;
        case config::kBlockMeter: {
            // The general block read last tells how a meter block ends.
            const uint16_t controller_type = printer.general.controller_type;
            if (!DecodeMeter(v, controller_type, &printer.meter)) return;
            PrintMeter(block_index, printer.meter, controller_type);
            break;
        }
        default:
            if (!DecodeModbusPoint(v, &printer.modbus_point)) return;
            PrintModbusPoint(block_index, printer.modbus_point);
            break;
    }
    *printed = true;
}

void SectionName(uint8_t block_type, uint8_t block_index, char* out, size_t size) {
    static const char* const kNames[] = {"General",       "Analog Input", "Digital Input", "Analog Output",
                                         "Digital Output", "Meter",       "Modbus Point"};
    if (block_type == config::kBlockGeneral) {
        snprintf(out, size, "%s", kNames[0]);
        return;
    }
    const char* name = block_type < 7 ? kNames[block_type] : "Block";
    if (block_type == config::kBlockMeter) {
        name = printer.general.controller_type == command::kQtr5100WM ? "Wireless Meter" : "M-Bus Meter";
    }
    snprintf(out, size, "%s: %d", name, block_index);
}

// Values a digital input carries after its trigger type.
size_t DigitalInputTail(const config::DigitalInputConfig& r) {
    if (r.scaling != config::kNoScaling) return r.filter != config::kNoFilter ? 3 : 2;
    return r.filter != config::kNoFilter ? 1 : 0;
}

}  // namespace

void PrintBlock(uint8_t block_type, uint8_t block_index, const uint8_t* data, size_t len) {
    BlockValues v = StartValues(data, len);
    TakeUnsigned(&v);  // the 0 after type and index: only its tag counts
    if (!v.ok) return;
    if (static_cast<int>(block_index) > LastIndexOf(block_type)) return;

    // Printed into a scratch file first: the section is read back as Set
    // Config will read it, and whatever would not go back as it came is named.
    SectionCapture capture;
    bool printed = false;
    PrintDecoded(block_type, block_index, &v, &printed);
    if (!capture.active()) return;  // no scratch file: printed straight, unchecked
    const std::string text = capture.End();
    AppendToTextFile(text);
    if (!printed) return;
    char section[48];
    SectionName(block_type, block_index, section, sizeof section);
    const uint16_t controller_type = printer.general.controller_type;
    CheckPrintedBlock(block_type, block_index, data, len, text, section, controller_type,
                      block_type == config::kBlockDigitalInput ? DigitalInputTail(printer.digital_input) : 0);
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
