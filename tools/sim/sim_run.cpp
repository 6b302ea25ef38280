/*
 * Runs one simulated device: it initialises the device state, trend logs, optional image and
 * handlers, binds the datalink, then serves received PDUs until the stop flag is set. g_run_flags
 * is polled between receives, each waiting at most kReceiveWaitMs, so a set flag takes effect
 * within about that time. A dump is written whenever the dump flag is seen and once more at exit.
 * DumpPathFor gives each device its own dump file when several run.
 */
#include "sim_run.h"

#include <cstdio>
#include <cstring>

#include "bacnet/apdu_dispatch.h"
#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/limits.h"
#include "bacnet/stack_state.h"
#include "sim_device.h"
#include "sim_dump.h"
#include "sim_handlers.h"
#include "sim_image_load.h"
#include "sim_reply.h"
#include "sim_trend_logs.h"

namespace tw::sim {

RunFlags g_run_flags;

namespace {

constexpr uint32_t kReceiveWaitMs = 100;

}  // namespace

// With several devices the instance goes before the extension: "out/state.json" and instance 7
// give "out/state-7.json", "out/state" gives "out/state-7", and in "a.b/state" the dot of the
// directory is ignored, giving "a.b/state-7".
void DumpPathFor(const SimOptions& o, uint32_t instance, char* out, size_t cap) {
    if (cap == 0) return;
    out[0] = '\0';
    if (o.dump_path[0] == '\0') return;
    if (o.device_count <= 1) {
        snprintf(out, cap, "%s", o.dump_path);
        return;
    }
    const char* slash = strrchr(o.dump_path, '/');
#ifdef _WIN32
    const char* backslash = strrchr(o.dump_path, '\\');
    if (backslash != nullptr && (slash == nullptr || backslash > slash)) slash = backslash;
#endif
    const char* dot = strrchr(o.dump_path, '.');
    // A dot before the last separator belongs to a directory, so the suffix goes at the end.
    if (dot == nullptr || (slash != nullptr && dot < slash)) dot = o.dump_path + strlen(o.dump_path);
    int base = static_cast<int>(dot - o.dump_path);
    snprintf(out, cap, "%.*s-%u%s", base, o.dump_path, instance, dot);
}

int RunDevice(const RunPlan& plan, const DeviceSpec& device) {
    const SimOptions& o = *plan.options;
    InitDevice(device.instance, o.name_set ? o.name : nullptr, plan.model, plan.trend_logs, o.faults);
    InitTrendLogs(plan.trend_logs);
    // The image is applied after initialisation, so it changes the initial state; failure stops
    // before the datalink is opened.
    if (o.image_path[0] != '\0' && !ApplyImageFile(o.image_path)) return kExitFailed;
    // Reset per device, so --silent-after counts from this run.
    g_replies = ReplyState{};
    RegisterSimHandlers();
    bacnet::g_stack.datalink.port = bacnet::PortToNetwork(plan.port);
    // A controller is reached at its address and port, or not at all.
    bacnet::g_stack.datalink.allow_other_port = false;
    if (!bacnet::DatalinkInit(device.address)) {
        fprintf(stderr, "sim: device %u: cannot listen on %s:%u\n", device.instance, device.address, plan.port);
        return kExitFailed;
    }
    char dump[kPathCap + 16];
    DumpPathFor(o, device.instance, dump, sizeof dump);
    printf("sim: device %u (%s) on %s:%u ready\n", device.instance, ModelName(plan.model), device.address, plan.port);
    fflush(stdout);

    static uint8_t buffer[bacnet::kMaxMpdu];
    while (g_run_flags.stop == 0) {
        if (g_run_flags.dump != 0) {
            // Cleared before writing, so a request that arrives during the write is served on the
            // next pass.
            g_run_flags.dump = 0;
            if (dump[0] != '\0') WriteDump(dump);
        }
        bacnet::BacAddress source;
        uint16_t n = bacnet::DatalinkReceive(&source, buffer, kReceiveWaitMs);
        if (n > 0) bacnet::ProcessReceivedPdu(nullptr, source, buffer, n);
    }
    // No dump path counts as success; a failed final dump makes the exit code kExitFailed.
    bool dumped = dump[0] == '\0' || WriteDump(dump);
    bacnet::DatalinkCleanup();
    printf("sim: device %u stopped\n", device.instance);
    fflush(stdout);
    return dumped ? kExitOk : kExitFailed;
}

}  // namespace tw::sim
