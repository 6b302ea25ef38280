// Values read from a device that the configuration file cannot carry: Get
// Config names each one (section, key, the device's value) instead of
// writing a file that would restore something else without a word.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::command {

struct CommandState;

constexpr size_t kLossTextSize = 512;

// Receives each warning's text (without a line end). Without a hook the
// text goes to the standard error stream.
using LossHook = void (*)(const char* text);

struct LossReportState {
    LossHook hook = nullptr;
    uint32_t count = 0;
    char first[kLossTextSize] = {};
};

// Start of a command: no warnings yet (the hook stays).
void ResetLossReport(CommandState& ctx);
void SetLossHook(CommandState& ctx, LossHook hook);

// "Warning: SECTION, KEY: VALUE is not kept by the file", with "(it reads
// back as READ_BACK)" when `read_back` is given.
void ReportLoss(CommandState& ctx, const char* section, const char* key, const char* value, const char* read_back);

}  // namespace tw::command
