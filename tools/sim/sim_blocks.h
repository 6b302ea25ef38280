// The configuration blocks the simulated controller holds: every block of its
// model's sequence, from the factory configuration, a preloaded text file or
// the last write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "bacnet/limits.h"
#include "config/config_state.h"

namespace tw::sim {

constexpr int kBlockTypeCount = 7;
constexpr uint32_t kBlockIndexCount = 63;

struct StoredBlock {
    uint16_t length = 0;                    // 0: none
    uint8_t octets[bacnet::kMaxApdu] = {};  // U type, U index, U 0, the section's values
};

struct BlockStore {
    command::ControllerModel model = command::kQtr5100;
    StoredBlock blocks[kBlockTypeCount][kBlockIndexCount];
};

extern BlockStore g_blocks;

// Block (type, index) is part of the model's sequence.
bool BlockInSequence(command::ControllerModel model, int type, uint32_t index);

// The model and Trend Logs count of a configuration text (its general section).
// False with the reader's message in ctx.StatusMessage.
bool ReadConfigModel(config::ConfigState& ctx, FILE* f, command::ControllerModel* model, uint32_t* trend_logs);

// Empties the store, sets the model and fills every block of its sequence with
// the factory configuration. False with a message in ctx.StatusMessage.
bool LoadDefaultBlocks(config::ConfigState& ctx, command::ControllerModel model, uint32_t trend_logs);

// Reads a configuration text from its start and stores each block of its
// sequence, as Set Config would write them. The text's model must be the
// store's. False with the reader's message in ctx.StatusMessage.
bool LoadBlocksFromText(config::ConfigState& ctx, FILE* f);

// Stores a written block (its first values are U type and U index).
void StoreBlock(int type, uint32_t index, const uint8_t* octets, size_t length);
const StoredBlock* FindBlock(int type, uint32_t index);

}  // namespace tw::sim
