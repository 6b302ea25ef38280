/*
 * Serialises one configuration record into a block. It first checks the index against the highest
 * index the controller model allows for that block type. It then writes three header values (block
 * type, index and zero), followed by the body that matches the type, and returns FinishBlock's
 * result.
 */
#include "config/block_encoder.h"

#include "command/command_state.h"
#include "config/block_bodies.h"
#include "config/controller_models.h"
#include "config/records.h"

namespace tw::config {

size_t EncodeBlock(command::CommandState& ctx, BlockType block_type, uint32_t index, const void* record, uint8_t* out,
                   size_t capacity) {
    const command::ControllerModel controller_type = ctx.ControllerType;
    // Zero is the failure result; nothing is written when the record or the buffer is missing.
    if (record == nullptr || out == nullptr) return 0;
    // Because of the signed comparison, a negative HighestBlockIndex rejects every index.
    if (static_cast<int64_t>(index) > HighestBlockIndex(controller_type, block_type)) return 0;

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
            // Meters are the only body that takes the controller model.
            PutMeterBody(&w, *static_cast<const MeterConfig*>(record), controller_type);
            break;
        // Any block type not named above is encoded as a Modbus point, so `record` must then point
        // to a ModbusPointConfig.
        default:
            PutModbusPointBody(&w, *static_cast<const ModbusPointConfig*>(record));
            break;
    }
    return FinishBlock(w);
}

}  // namespace tw::config
