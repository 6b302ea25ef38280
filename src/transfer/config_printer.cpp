#include "transfer/config_printer.h"

#include <cstdio>

#include "bacnet/enum_text.h"
#include "command/command_state.h"
#include "config/records.h"
#include "transfer/block_decoder.h"
#include "transfer/block_values.h"
#include "transfer/print_text.h"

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

void PrintBlock(uint8_t block_type, uint8_t block_index, const uint8_t* data, size_t len) {
    BlockValues v = StartValues(data, len);
    TakeUnsigned(&v);  // the 0 after type and index: only its tag counts
    if (!v.ok) return;
    if (static_cast<int>(block_index) > LastIndexOf(block_type)) return;

    // Each record is replaced only by a block that decodes whole.
    switch (block_type) {
        case config::kBlockGeneral:
            if (DecodeGeneral(&v, &printer.general)) PrintGeneralSection(printer.general);
            break;
        case config::kBlockAnalogInput:
            if (DecodeAnalogInput(&v, &printer.analog_input)) PrintAnalogInput(block_index, printer.analog_input);
            break;
        case config::kBlockDigitalInput:
            if (DecodeDigitalInput(&v, &printer.digital_input)) PrintDigitalInput(block_index, printer.digital_input);
            break;
        case config::kBlockAnalogOutput:
            if (DecodeAnalogOutput(&v, &printer.analog_output)) PrintAnalogOutput(block_index, printer.analog_output);
            break;
        case config::kBlockDigitalOutput:
            if (DecodeDigitalOutput(&v, &printer.digital_output)) {
                PrintDigitalOutput(block_index, printer.digital_output);
            }
            break;
        case config::kBlockMeter: {
            // The general block read last tells how a meter block ends.
            const uint16_t controller_type = printer.general.controller_type;
            if (DecodeMeter(&v, controller_type, &printer.meter)) PrintMeter(block_index, printer.meter, controller_type);
            break;
        }
        default:
            if (DecodeModbusPoint(&v, &printer.modbus_point)) PrintModbusPoint(block_index, printer.modbus_point);
            break;
    }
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
