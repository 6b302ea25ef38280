// EncodeBlock per block type, over records read from the example files (so
// the fields hold realistic values and every tail is present).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "command/command_state.h"
#include "config/block_encoder.h"
#include "config/block_sequence.h"
#include "config/config_state.h"
#include "config/reader.h"
#include "config/records.h"
#include "config/section_readers.h"

namespace {

using namespace tw;

// The records of one example file, the controller model found while reading it, and whether
// reading ended without a command error.
struct LoadedRecords {
    config::SectionRecords records{};
    command::ControllerModel controller_type = command::kNone;
    bool ok = false;
};

// Reads every block of the file and keeps the last record of each type.
LoadedRecords Load(const char* name) {
    LoadedRecords out;
    std::string path = std::string(TW_SOURCE_DIR) + "/examples/" + name;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    auto state = std::make_unique<config::ConfigState>();  // a command of its own, off the stack
    config::ConfigState& ctx = *state;
    ctx.ConfigTextFile = f;
    // NextBlockType is asked with the current ctx.ControllerType at each step; the walk ends at
    // kBlockEnd or at the first command error.
    for (config::BlockType type = config::kBlockGeneral; type != config::kBlockEnd && !ctx.CommandError;
         type = config::NextBlockType(ctx.ControllerType, type)) {
        for (int32_t i = 0; i <= config::LastBlockIndex(ctx.ControllerType, type); ++i) {
            // The first index of a type that returns null ends that type; the walk goes on with
            // the next type.
            if (config::ReadSection(ctx, type, static_cast<uint8_t>(i)) == nullptr) break;
        }
    }
    out.ok = !ctx.CommandError;
    out.records = ctx.sections;
    out.controller_type = ctx.ControllerType;
    // Cleared before fclose so the state holds no pointer to the closed file once it is destroyed.
    ctx.ConfigTextFile = nullptr;
    fclose(f);
    return out;
}

// Maps the benchmark argument to a record; any value outside 0 to 5, such as 6, gives the Modbus
// point record.
const void* RecordOf(const config::SectionRecords& r, int type) {
    switch (type) {
        case 0: return &r.general;
        case 1: return &r.analog_input;
        case 2: return &r.digital_input;
        case 3: return &r.analog_output;
        case 4: return &r.digital_output;
        case 5: return &r.meter;
        default: return &r.modbus_point;
    }
}

void BM_EncodeBlock(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const config::BlockType block_type = config::BlockTypeOf(type);
    // Function-local statics: each file is read once, on the first run of any type, and shared by
    // the rest.
    static const LoadedRecords spmm = Load("qtr5100spmm.txt");
    static const LoadedRecords mb = Load("qtr5100mb.txt");
    // Meter blocks are encoded from the mb file's records, every other type from the spmm file's.
    const LoadedRecords& src = block_type == config::kBlockMeter ? mb : spmm;
    if (!src.ok) {
        state.SkipWithError("example did not read");
        return;
    }
    command::CommandState ctx;
    ctx.ControllerType = src.controller_type;
    const void* record = RecordOf(src.records, type);
    uint8_t out[1476];
    // len keeps the size from the last iteration, reported below as the "octets" counter.
    size_t len = 0;
    for (auto _ : state) {
        len = config::EncodeBlock(ctx, block_type, 0, record, out, sizeof out);
        // Keeps the compiler from dropping the encode as having no visible effect.
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.counters["octets"] = static_cast<double>(len);
}
// DenseRange(0, 6) registers seven runs, one for each argument 0 to 6.
BENCHMARK(BM_EncodeBlock)->DenseRange(0, 6)->ArgName("type");

}  // namespace
