#include "config/block_encoder.h"

#include "command/command_state.h"
#include "config/block_bodies.h"
#include "config/records.h"

namespace tw::config {

namespace {

// Highest index of a block type, or -1 for a type with no blocks.
int64_t LastIndexOf(int block_type, int32_t controller_type) {
    switch (block_type) {
        case kBlockGeneral:
            return 0;
        case kBlockAnalogInput:
        case kBlockDigitalInput:
        case kBlockAnalogOutput:
        case kBlockDigitalOutput:
            return 7;
        case kBlockMeter:
            return controller_type == command::kQtr5100WM ? 7 : 62;  // 8 wireless or 63 wired meters
        case kBlockModbusPoint:
            return 62;
        default:
            return -1;
    }
}

}  // namespace

size_t EncodeBlock(int block_type, uint32_t index, const void* record, uint8_t* out, size_t capacity) {
    const int32_t controller_type = command::g.ControllerType;
    if (record == nullptr || out == nullptr) return 0;
    if (static_cast<int64_t>(index) > LastIndexOf(block_type, controller_type)) return 0;

    BlockWriter w = StartBlock(out, capacity);
    PutUnsigned(&w, static_cast<uint32_t>(block_type));
    PutUnsigned(&w, index);
    PutUnsigned(&w, 0);
    switch (block_type) {
        case kBlockGeneral:
            PutGeneralBody(&w, *static_cast<const GeneralConfig*>(record));
            break;
        case kBlockAnalogInput:
            PutAnalogInputBody(&w, *static_cast<const AnalogInputConfig*>(record));
            break;
        case kBlockDigitalInput:
            PutDigitalInputBody(&w, *static_cast<const DigitalInputConfig*>(record));
            break;
        case kBlockAnalogOutput:
            PutAnalogOutputBody(&w, *static_cast<const AnalogOutputConfig*>(record));
            break;
        case kBlockDigitalOutput:
            PutDigitalOutputBody(&w, *static_cast<const DigitalOutputConfig*>(record));
            break;
        case kBlockMeter:
            PutMeterBody(&w, *static_cast<const MeterConfig*>(record), controller_type);
            break;
        default:
            PutModbusPointBody(&w, *static_cast<const ModbusPointConfig*>(record));
            break;
    }
    return FinishBlock(w);
}

}  // namespace tw::config
