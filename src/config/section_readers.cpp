/*
 * Maps a block type to its section reader and returns that reader's record as an untyped pointer,
 * so callers need only one entry point.
 */
#include "config/section_readers.h"
#include "config/config_state.h"

namespace tw::config {

const void* ReadSection(ConfigState& ctx, BlockType block_type, uint8_t index) {
    switch (block_type) {
        case kBlockGeneral:
            return ReadGeneralSection(ctx);
        case kBlockAnalogInput:
            return ReadAnalogInput(ctx, index);
        case kBlockDigitalInput:
            return ReadDigitalInput(ctx, index);
        case kBlockAnalogOutput:
            return ReadAnalogOutput(ctx, index);
        case kBlockDigitalOutput:
            return ReadDigitalOutput(ctx, index);
        case kBlockMeter:
            return ReadMeter(ctx, index);
        case kBlockModbusPoint:
            return ReadModbusPoint(ctx, index);
        // Nothing is reported for an unknown block type; the nullptr alone signals it.
        default: return nullptr;
    }
}

}  // namespace tw::config
