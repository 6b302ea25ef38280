// Command line of `tarnwick-sim`: the devices to play, their model, the
// configuration to preload, the dump file and the fault switches.
#pragma once

#include <cstddef>
#include <cstdint>

#include "command/command_state.h"

namespace tw::sim {

constexpr size_t kMaxDevices = 32;
constexpr uint32_t kMaxTrendLogs = 200;
constexpr uint32_t kDefaultTrendLogs = 8;
constexpr uint16_t kDefaultPort = 47808;
constexpr size_t kPathCap = 4096;
constexpr size_t kNameCap = 128;
constexpr size_t kErrorCap = 512;

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct DeviceSpec {
    uint32_t instance = 0;
    char address[16] = {};  // dotted IPv4
};

// How --block-fault answers every configuration block request.
enum class BlockFault : uint8_t { kNone, kError, kReject, kAbort };

// What a test can make the simulated controller do wrong.
struct Faults {
    bool silent = false;              // answer nothing at all
    int64_t silent_after = -1;        // answer this many confirmed requests, then nothing; -1 never
    bool reject_rpm = false;          // Reject ReadPropertyMultiple (unrecognized-service)
    bool reject_object_list = false;  // whole object-list read answered with Abort (segmentation)
    bool error_property_set = false;  // ReadProperty of this Device property answered with Error
    uint32_t error_property = 0;
    bool write_result_set = false;  // every block write answered with this result code
    uint32_t write_result = 0;
    bool no_local_date = false;  // local-date answered with Error
    BlockFault block_fault = BlockFault::kNone;  // block reads and writes answered with this instead of an ACK
};

constexpr uint32_t kMaxSwarm = 2000;
constexpr uint32_t kMaxAnswerSpreadMs = 60000;
constexpr uint32_t kMaxBackgroundRate = 10000;

// A light swarm: many controllers in one process that only answer Who-Is,
// each on its own address, for searches at the scale of a site.
struct SwarmOptions {
    uint32_t count = 0;  // 0: no swarm
    uint32_t first_instance = 10001;
    char first_address[16] = "127.0.1.1";
    uint32_t answer_spread_ms = 0;  // the answers to one Who-Is spread evenly over this time
    uint32_t background_rate = 0;   // other broadcasts per second, answered by no one
    uint32_t ignore_who_is = 0;     // each controller lets this many Who-Is pass first
};

struct SimOptions {
    DeviceSpec devices[kMaxDevices];
    size_t device_count = 0;
    command::ControllerModel model = command::kNone;  // not given: kNone
    int64_t trend_logs = -1;  // -1 not given
    bool name_set = false;
    char name[kNameCap] = {};  // object-name of every device
    uint16_t port = 0;         // 0 not given
    char config_path[kPathCap] = {};
    char dump_path[kPathCap] = {};
    char image_path[kPathCap] = {};  // HEX image applied after the configuration
    Faults faults;
    SwarmOptions swarm;
    bool help = false;
};

// Fills `out` from the command line. False with a one-line reason in `error`
// (room for `error_cap` bytes) on a usage error.
bool ParseSimOptions(int argc, const char* const* argv, SimOptions* out, char* error, size_t error_cap);

// The model's name ("QTR-5100MM"), or nullptr for an unknown code.
const char* ModelName(command::ControllerModel model);
// The code of a model name, compared without regard to case; -1 if unknown.
command::ControllerModel ModelFromName(const char* name);

extern const char kSimUsage[];

}  // namespace tw::sim
