/*
 * Answers which block follows another in a controller model's file, and the last index of a block
 * type, from the block lists in kControllerModels.
 */
#include "config/block_sequence.h"

#include "config/controller_models.h"
#include "config/records.h"

namespace tw::config {

BlockType NextBlockType(command::ControllerModel controller_type, BlockType block_type) {
    // An unknown model follows the Modbus models' sequence.
    const ControllerModelInfo* m = FindControllerModel(controller_type);
    if (m == nullptr) m = FindControllerModel(command::kQtr5100MM);
    // Stopping one entry short means the last listed type, or a type not in the list, gives
    // kBlockEnd; on the QTR-5100 (5 blocks), kBlockDigitalOutput gives kBlockEnd.
    for (size_t i = 0; i + 1 < m->block_count; ++i) {
        if (m->blocks[i] == block_type) return m->blocks[i + 1];
    }
    return kBlockEnd;
}

int32_t LastBlockIndex(command::ControllerModel controller_type, BlockType block_type) {
    int32_t last = HighestBlockIndex(controller_type, block_type);
    // HighestBlockIndex gives -1 for a type with no blocks; it is reported as 0.
    return last < 0 ? 0 : last;
}

}  // namespace tw::config
