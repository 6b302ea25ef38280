#include "config/block_sequence.h"

#include <cstddef>

#include "command/command_state.h"
#include "config/records.h"

namespace tw::config {

int NextBlockType(int32_t controller_type, int block_type) {
    static const int kPlain[] = {0, 1, 2, 3, 4};
    static const int kMeters[] = {0, 1, 2, 3, 4, 5};
    static const int kModbus[] = {0, 1, 2, 3, 4, 6};
    const int* row = kModbus;
    size_t n = 6;
    if (controller_type == command::kQtr5100) {
        row = kPlain;
        n = 5;
    } else if (controller_type == command::kQtr5100WM || controller_type == command::kQtr5100MB) {
        row = kMeters;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        if (row[i] == block_type) return row[i + 1];
    }
    return kBlockEnd;
}

int32_t LastBlockIndex(int32_t controller_type, int block_type) {
    switch (block_type) {
        case kBlockGeneral: return 0;
        case kBlockMeter: return controller_type == command::kQtr5100MB ? 62 : 7;
        case kBlockModbusPoint: return 62;
        default: return block_type < kBlockEnd ? 7 : 0;
    }
}

}  // namespace tw::config
