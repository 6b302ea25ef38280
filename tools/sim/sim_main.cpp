// `tarnwick-sim`: simulated QTR-5100 controllers on the project's own
// BACnet/IP stack, for tests, demonstrations and training.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "command/command_state.h"
#include "config/config_state.h"
#include "sim_blocks.h"
#include "sim_options.h"
#include "sim_run.h"
#include "sim_swarm.h"

namespace {

using namespace tw::sim;

// --port, else BACNET_IP_PORT (decimal, 0x hexadecimal or 0 octal), else 47808.
bool ChoosePort(const SimOptions& o, uint16_t* port) {
    *port = o.port != 0 ? o.port : kDefaultPort;
    // When --port was given, the value set above already stands and the environment is never read.
    if (o.port != 0) return true;
    const char* text = getenv("BACNET_IP_PORT");
    if (text == nullptr) return true;
    char* end = nullptr;
    // Base 0 lets strtol take decimal text, a 0x prefix for hexadecimal and a leading 0 for octal,
    // as the function's comment promises.
    long value = strtol(text, &end, 0);
    // Refuses empty text, trailing characters such as "47808x", and values outside 1 to 65535, so
    // the narrowing to uint16_t below cannot wrap.
    if (end == text || *end != '\0' || value < 1 || value > 65535) {
        fprintf(stderr, "tarnwick-sim: BACNET_IP_PORT must be a port number, not '%s'\n", text);
        return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

// Model and trend logs from the options and the --config file; the blocks
// from the factory configuration, then from the file.
bool PrepareConfiguration(const SimOptions& o, RunPlan* plan) {
    // The simulator's own reading of configuration texts (about 30 KB: not
    // on the stack).
    auto reading_state = std::make_unique<tw::config::ConfigState>();
    // The state is held by the unique_ptr and freed on every return path below.
    tw::config::ConfigState& reading = *reading_state;
    tw::command::ControllerModel model = o.model;
    int64_t trend_logs = o.trend_logs;
    FILE* file = nullptr;
    if (o.config_path[0] != '\0') {
        file = fopen(o.config_path, "rb");
        if (file == nullptr) {
            fprintf(stderr, "tarnwick-sim: cannot open %s\n", o.config_path);
            return false;
        }
        tw::command::ControllerModel file_model = tw::command::kNone;
        uint32_t file_trend_logs = 0;
        // The same open stream is handed to LoadBlocksFromText later, so the file is opened once
        // for both the model and the blocks.
        if (!ReadConfigModel(reading, file, &file_model, &file_trend_logs)) {
            fprintf(stderr, "tarnwick-sim: %s: %s\n", o.config_path, reading.StatusMessage);
            fclose(file);
            return false;
        }
        // An explicit --model must agree with the file; when --model was not given (kNone), the
        // file's model is taken as it stands.
        if (model != tw::command::kNone && model != file_model) {
            fprintf(stderr, "tarnwick-sim: %s is a %s configuration, but --model is %s\n", o.config_path,
                    ModelName(file_model), ModelName(model));
            fclose(file);
            return false;
        }
        model = file_model;
        // The file's Trend Log count applies only when --trend-logs was not given (-1), clamped to
        // kMaxTrendLogs: a file naming 250 gives 200.
        if (trend_logs < 0) trend_logs = file_trend_logs > kMaxTrendLogs ? kMaxTrendLogs : file_trend_logs;
    }
    // Defaults apply last, after both the options and the file had their chance.
    if (model == tw::command::kNone) model = tw::command::kQtr5100;
    if (trend_logs < 0) trend_logs = kDefaultTrendLogs;

    // At this point trend_logs is in 0 to 200, so the cast to uint32_t is exact.
    bool ok = LoadDefaultBlocks(reading, model, static_cast<uint32_t>(trend_logs));
    if (!ok) fprintf(stderr, "tarnwick-sim: factory configuration: %s\n", reading.StatusMessage);
    if (ok && file != nullptr) {
        ok = LoadBlocksFromText(reading, file);
        if (!ok) {
            fprintf(stderr, "tarnwick-sim: %s: %s\n", o.config_path, reading.StatusMessage);
        } else if (reading.StatusMessage[0] != '\0') {
            fprintf(stderr, "tarnwick-sim: %s: %s\n", o.config_path, reading.StatusMessage);  // a warning
        }
    }
    if (file != nullptr) fclose(file);
    // The plan is filled even when ok is false; main then returns kExitFailed without using it.
    plan->model = model;
    plan->trend_logs = static_cast<uint32_t>(trend_logs);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Static because SimOptions holds three kPathCap buffers and kMaxDevices device specs, too
    // large to want on the stack.
    static SimOptions options;
    char error[kErrorCap];
    if (!ParseSimOptions(argc, argv, &options, error, sizeof error)) {
        fprintf(stderr, "tarnwick-sim: %s\nTry 'tarnwick-sim --help'.\n", error);
        return kExitUsage;
    }
    if (options.help) {
        fputs(kSimUsage, stdout);
        return kExitOk;
    }
    RunPlan plan;
    plan.options = &options;
    if (!ChoosePort(options, &plan.port)) return kExitUsage;
    // A swarm skips PrepareConfiguration entirely, so --config, --model and --trend-logs have no
    // effect on it.
    if (options.swarm.count != 0) {
        InstallSignalHandlers();
        return RunSwarm(options.swarm, plan.port);
    }
    if (!PrepareConfiguration(options, &plan)) return kExitFailed;
    InstallSignalHandlers();
    return RunDevices(plan);
}
