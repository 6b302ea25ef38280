// Feeds arbitrary bytes as a configuration file through every section reader
// in the order Check Config reads them, and encodes every record that reads,
// as Make HEX would. No input may make the reader or the encoder read or
// write out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "command/command_state.h"
#include "config/block_encoder.h"
#include "config/block_sequence.h"
#include "config/reader.h"
#include "config/records.h"
#include "config/section_readers.h"
#include "trendlog/trend_log_section.h"
#include "trendlog/trend_log_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tw;
    if (size == 0) return 0;
    std::vector<uint8_t> copy(data, data + size);
    FILE* f = fmemopen(copy.data(), copy.size(), "r");
    if (f == nullptr) return 0;
    // Each input is a command of its own.
    auto state = std::make_unique<trendlog::TrendLogState>();
    trendlog::TrendLogState& ctx = *state;
    ctx.ConfigTextFile = f;
    // Keep the standard output quiet: the sensor-type error prints its list.
    static FILE* devnull = freopen("/dev/null", "w", stdout);
    (void)devnull;

    uint8_t block[1476];
    config::BlockType type = config::kBlockGeneral;
    while (type != config::kBlockEnd && !ctx.CommandError) {
        int32_t last = config::LastBlockIndex(ctx.ControllerType, type);
        for (int32_t i = 0; i <= last && !ctx.CommandError; ++i) {
            const void* record = config::ReadSection(ctx, type, static_cast<uint8_t>(i));
            if (record != nullptr) {
                config::EncodeBlock(ctx, type, static_cast<uint32_t>(i), record, block, sizeof block);
            }
        }
        type = config::NextBlockType(ctx.ControllerType, type);
    }
    for (int32_t i = 0; i < ctx.TrendLogCount && i < 100 && !ctx.CommandError; ++i) {
        trendlog::ReadTrendLogSection(ctx, static_cast<uint32_t>(i));
    }
    ctx.ConfigTextFile = nullptr;
    fclose(f);
    return 0;
}
