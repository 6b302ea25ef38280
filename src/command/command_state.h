// What one command carries through every layer: the base of the command
// context that each layer extends (config::ConfigState, ...), passed by
// reference to the code that reads or changes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "bacnet/bac_address.h"
#include "bacnet/limits.h"
#include "command/loss_report.h"

namespace tw::bacnet {
struct ReadAccessSpec;
}

namespace tw::command {

// What a command does with the blocks: read them from a device, write them
// to one, or only read the file (Check Config, Make HEX).
enum class Mode : int32_t { kRead = 0, kWrite = 1, kOffline = 2 };
// The image a file command writes besides its text.
enum class Image : int32_t { kNone = 0, kHex = 2 };

// Controller models by the codes that general blocks and images carry; a
// block from a device may carry any other code as well.
enum class ControllerModel : int32_t {
    kNone = -1,  // no general section read yet
    kQtr5100 = 0,
    kQtr5100WM = 1,
    kQtr5100MM = 2,
    kQtr5100MB = 3,
    kQtr5100SPMM = 10,
};
using enum ControllerModel;

// The model of a code as a block carries it, and back.
constexpr ControllerModel ModelOf(int32_t code) { return static_cast<ControllerModel>(code); }
constexpr int32_t CodeOf(ControllerModel model) { return static_cast<int32_t>(model); }

constexpr size_t kStatusMessageSize = 1024;
constexpr size_t kPathSize = 4096;

// A file being written: built under a temporary name beside its target and
// renamed over it when the command succeeds (command/output_file.h).
struct OutputFile {
    FILE* file = nullptr;
    char target[kPathSize] = {};  // the name the finished file takes
    char temp[kPathSize] = {};    // where it is written meanwhile
};

struct TargetDeviceInfo {
    uint32_t instance = bacnet::kWildcardInstance;
    uint32_t max_apdu = 0;
    bacnet::BacAddress address;
};

// The one decoded reply that a waiting command takes by its invoke ID.
struct AckMailboxState {
    bool full = false;
    bool segmented_message = false;
    bool more_follows = false;
    uint8_t invoke_id = 0;
    uint8_t sequence_number = 0;
    uint8_t proposed_window_size = 0;
    bacnet::ReadAccessSpec* reply = nullptr;  // owned by whoever takes it
};

struct CommandState {
    Mode CommandMode = Mode::kOffline;
    Image ImageKind = Image::kNone;
    bool CommandError = false;
    char StatusMessage[kStatusMessageSize] = {};
    ControllerModel ControllerType = kNone;
    int32_t TrendLogCount = 0;
    TargetDeviceInfo TargetDevice;
    FILE* ConfigTextFile = nullptr;
    FILE* ImageFile = nullptr;
    char ImageFileName[kPathSize] = {};  // for the write-error message
    char TextFileName[kPathSize] = {};   // for the write-error message
    // The outputs behind ConfigTextFile (Get Config) and ImageFile (Make HEX).
    OutputFile text_output;
    OutputFile image_output;
    // Set Config: requests the file makes (blocks and trend-log writes) and
    // those the device has acknowledged so far.
    uint32_t RequestsPlanned = 0;
    uint32_t RequestsWritten = 0;

    // Outcome of the last confirmed request, filled by the reply handlers.
    AckMailboxState AckMailbox;
    uint16_t LastErrorClass = 0;
    uint16_t LastErrorCode = 0;

    // Values read from a device that the file cannot carry (loss_report.h).
    LossReportState loss_report;
};

// Set from a signal handler (Ctrl-C, SIGTERM) or by a face's Stop; every wait
// loop checks it, abandons its transaction and ends the command with
// kStoppedText. Process-wide on purpose: a signal reaches the process, not a
// command. Atomic so that a face may set it from another thread; lock-free,
// so that a signal handler may set it.
extern std::atomic<bool> stop_requested;
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");
constexpr const char* kStoppedText = "Error: Command stopped by the operator";
// True once a stop was asked for; fails the command with kStoppedText.
bool StopRequested(CommandState& ctx);

// Formats into StatusMessage, replacing what stood there.
void SetStatus(CommandState& ctx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Formats into StatusMessage and sets CommandError.
void FailCommand(CommandState& ctx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace tw::command
