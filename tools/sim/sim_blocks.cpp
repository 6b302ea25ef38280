/*
 * Builds the simulator's store of encoded configuration blocks from configuration text and answers
 * lookups into it. LoadDefaultBlocks clears the store, records the model, writes the factory text
 * for that model to a scratch file, and hands the file to LoadBlocksFromText. That function reads
 * each section in the model's block order, encodes it and saves it with StoreBlock.
 * ReadConfigModel reads only the general section, to learn the model and trend-log count. All of
 * these share g_blocks and the reader state in ctx, and ctx.ConfigTextFile is pointed at the file
 * only while reading. g_blocks.model must be set before LoadBlocksFromText runs, because the
 * general section is checked against it.
 */
#include "sim_blocks.h"

#include <cstring>

#include "command/command_state.h"
#include "command/scratch_file.h"
#include "config/block_encoder.h"
#include "config/block_sequence.h"
#include "config/config_state.h"
#include "config/reader.h"
#include "config/records.h"
#include "config/section_readers.h"
#include "sim_default_config.h"

namespace tw::sim {

// Indexed by block code and index. A length of 0 marks an empty slot.
BlockStore g_blocks;

namespace {

// Room for a block inside a private-transfer request of the largest APDU:
// 00 05 id 12, [0] vendor, [1] service, opening and closing tag 2.
constexpr size_t kBlockRoom = bacnet::kMaxApdu - 16;

// Clears the error flag and status text, so a failure left by an earlier command does not end this
// read.
void StartReading(config::ConfigState& ctx, FILE* f) {
    ctx.ConfigTextFile = f;
    ctx.CommandError = false;
    ctx.StatusMessage[0] = '\0';
    config::ResetReader(ctx);
}

}  // namespace

bool BlockInSequence(command::ControllerModel model, int type, uint32_t index) {
    if (type < 0 || type >= kBlockTypeCount) return false;
    bool listed = false;
    // Walks the model's whole block sequence and notes whether the type appears anywhere in it.
    for (config::BlockType t = config::kBlockGeneral; t != config::kBlockEnd; t = config::NextBlockType(model, t)) {
        listed = listed || config::BlockCode(t) == type;
    }
    // The index must also be within the model's last index for that type. If that last index is 7,
    // index 8 is refused.
    return listed && index <= static_cast<uint32_t>(config::LastBlockIndex(model, config::BlockTypeOf(type)));
}

bool ReadConfigModel(config::ConfigState& ctx, FILE* f, command::ControllerModel* model, uint32_t* trend_logs) {
    // Rewinds because the same file may already have been read, for example by ReadConfigModel
    // before LoadBlocksFromText.
    if (fseek(f, 0, SEEK_SET) != 0) {
        command::SetStatus(ctx, "cannot read the file from its start");
        return false;
    }
    StartReading(ctx, f);
    bool ok = config::ReadGeneralSection(ctx) != nullptr && ctx.CommandError == 0;
    ctx.ConfigTextFile = nullptr;
    if (!ok) return false;
    *model = ctx.ControllerType;
    *trend_logs = static_cast<uint32_t>(ctx.TrendLogCount);
    return true;
}

bool LoadBlocksFromText(config::ConfigState& ctx, FILE* f) {
    if (fseek(f, 0, SEEK_SET) != 0) {
        command::SetStatus(ctx, "cannot read the file from its start");
        return false;
    }
    StartReading(ctx, f);
    // One static buffer serves every block. StoreBlock copies the octets out before the next
    // section overwrites them.
    static uint8_t block[kBlockRoom];
    bool ok = true;
    for (config::BlockType type = config::kBlockGeneral; ok && type != config::kBlockEnd;
         type = config::NextBlockType(ctx.ControllerType, type)) {
        int32_t last = config::LastBlockIndex(ctx.ControllerType, type);
        for (int32_t index = 0; ok && index <= last; ++index) {
            const void* record = config::ReadSection(ctx, type, static_cast<uint8_t>(index));
            ok = record != nullptr && ctx.CommandError == 0;
            // The check is made only once the general section has set ControllerType, and it
            // compares that against the model LoadDefaultBlocks recorded.
            if (ok && type == config::kBlockGeneral && ctx.ControllerType != g_blocks.model) {
                command::SetStatus(ctx, "the file is for another controller model");
                ok = false;
            }
            size_t n =
                ok ? config::EncodeBlock(ctx, type, static_cast<uint32_t>(index), record, block, sizeof block) : 0;
            // A zero length from EncodeBlock counts as a failure, not as an empty block.
            if (ok && n == 0) {
                command::SetStatus(ctx, "block %d:%d does not encode", config::BlockCode(type), index);
                ok = false;
            }
            if (ok) StoreBlock(config::BlockCode(type), static_cast<uint32_t>(index), block, n);
        }
    }
    ctx.ConfigTextFile = nullptr;
    return ok;
}

bool LoadDefaultBlocks(config::ConfigState& ctx, command::ControllerModel model, uint32_t trend_logs) {
    // Every slot is emptied first, so no block left from a previous model can still be found.
    for (auto& row : g_blocks.blocks) {
        for (StoredBlock& b : row) b.length = 0;
    }
    g_blocks.model = model;
    FILE* f = command::OpenScratchFile();
    if (f == nullptr) {
        command::SetStatus(ctx, "cannot create a temporary file for the factory configuration");
        return false;
    }
    bool ok = WriteDefaultConfigText(f, model, trend_logs);
    if (!ok) command::SetStatus(ctx, "cannot write the factory configuration");
    // The text is read back only if it was written completely.
    ok = ok && LoadBlocksFromText(ctx, f);
    // The scratch file is closed whether or not loading succeeded.
    fclose(f);
    return ok;
}

void StoreBlock(int type, uint32_t index, const uint8_t* octets, size_t length) {
    // A type, index or length out of range is ignored and leaves the store unchanged.
    if (type < 0 || type >= kBlockTypeCount || index >= kBlockIndexCount || length > bacnet::kMaxApdu) return;
    StoredBlock& b = g_blocks.blocks[type][index];
    memcpy(b.octets, octets, length);
    b.length = static_cast<uint16_t>(length);
}

const StoredBlock* FindBlock(int type, uint32_t index) {
    if (type < 0 || type >= kBlockTypeCount || index >= kBlockIndexCount) return nullptr;
    const StoredBlock& b = g_blocks.blocks[type][index];
    // A zero length means nothing is stored, so the caller gets nullptr.
    return b.length == 0 ? nullptr : &b;
}

}  // namespace tw::sim
