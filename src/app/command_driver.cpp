#include "app/command_driver.h"

#include <cstdio>
#include <cstring>

#include "bacnet/platform_socket.h"
#include "bacnet/stack_settings.h"
#include "command/command_state.h"
#include "config/reader.h"
#include "config/block_sequence.h"
#include "config/records.h"
#include "config/section_readers.h"
#include "transfer/block_transfer.h"
#include "transfer/network_turn.h"
#include "trendlog/trend_log_progress.h"
#include "trendlog/trend_log_readout.h"
#include "trendlog/trend_log_section.h"
#include "trendlog/trend_log_write.h"

namespace tw::app {

namespace {

using command::g;

ProgressSink* progress_sink = nullptr;

void ForwardTrendLogProgress(uint32_t, uint32_t done, uint32_t total) {
    if (progress_sink != nullptr) progress_sink->Progress("trend log", static_cast<int>(done), static_cast<int>(total));
}

bool OpenFiles(const char* base_path) {
    char text_name[command::kPathSize];
    snprintf(text_name, sizeof text_name, "%s.txt", base_path);
    snprintf(g.ImageFileName, sizeof g.ImageFileName, "%s.hex", base_path);

    if (g.CommandMode == command::kModeRead) {
        g.ConfigTextFile = fopen(text_name, "wb");
        if (g.ConfigTextFile == nullptr) {
            command::FailCommand("Unable to open file %s for output.", text_name);
            return false;
        }
        return true;
    }
    g.ConfigTextFile = fopen(text_name, "rb");
    if (g.ConfigTextFile == nullptr) {
        command::FailCommand("Unable to open file %s for input.", text_name);
        return false;
    }
    if (g.ImageKind == command::kImageHex) {
        g.ImageFile = fopen(g.ImageFileName, "wb");
        if (g.ImageFile == nullptr) {
            command::FailCommand("Unable to open file %s for hex output.", g.ImageFileName);
            return false;
        }
    }
    return true;
}

void CloseFiles() {
    if (g.ConfigTextFile != nullptr) fclose(g.ConfigTextFile);
    g.ConfigTextFile = nullptr;
    if (g.ImageFile != nullptr) fclose(g.ImageFile);
    g.ImageFile = nullptr;
}

void RunTrendLogStep() {
    const bool offline = g.CommandMode == command::kModeOffline;
    if (g.CommandMode == command::kModeRead) {
        trendlog::ReadTrendLogs();
        return;
    }
    for (int32_t i = 0; i < g.TrendLogCount; ++i) {
        trendlog::ReadTrendLogSection(static_cast<uint32_t>(i));
        if (g.CommandError) return;
        if (offline && g.ImageKind != command::kImageHex) continue;  // Check Config
        if (!offline && progress_sink != nullptr) progress_sink->Progress("trend log", i + 1, g.TrendLogCount);
        if (trendlog::WriteTrendLog(static_cast<uint32_t>(i)) != 0) {
            // An image that cannot be written keeps its own message.
            if (offline && g.CommandError) return;
            if (offline) {
                command::FailCommand("\nError writing Trend Log %d\n", i);
            } else {
                command::FailCommand("Error writing Trend Log %d", i);
            }
            return;
        }
    }
}

}  // namespace

void SetProgressSink(ProgressSink* sink) {
    progress_sink = sink;
    // The trend-log readout reports through the same sink.
    trendlog::SetTrendLogProgress(sink == nullptr ? nullptr : ForwardTrendLogProgress);
}

int BlockCount(int32_t controller_type) {
    int count = 0;
    for (int type = config::kBlockGeneral; type != config::kBlockEnd;
         type = config::NextBlockType(controller_type, type)) {
        count += config::LastBlockIndex(controller_type, type) + 1;
    }
    return count;
}

void BasePathOf(const char* path, char* base, unsigned long base_size) {
    snprintf(base, base_size, "%s", path);
    char* dot = strrchr(base, '.');
    if (dot != nullptr) *dot = '\0';
}

int RunFileCommand(const char* base_path) {
    config::ResetReader();
    if (!OpenFiles(base_path)) {
        CloseFiles();
        return 1;
    }

    const bool network = g.CommandMode != command::kModeOffline;
    const bool check_only = !network && g.ImageKind != command::kImageHex;
    uint64_t previous_second = bacnet::NowMs() / 1000;
    g.CommandError = 0;
    g.StatusMessage[0] = '\0';  // a failure always leaves its own text here
    int type = config::kBlockGeneral;
    int index = 0;
    uint8_t pending = 0;
    transfer::ForgetHeldBlock();
    // A block that cannot be sent (device unbound, no invoke ID, request too
    // long) is tried again for as long as a silent device would be.
    const uint64_t unsent_limit_ms =
        static_cast<uint64_t>(bacnet::stack_settings.ApduTimeout) * (bacnet::stack_settings.ApduRetries + 1u);
    uint64_t unsent_since_ms = 0;

    int blocks_done = 0;
    auto advance = [&]() {
        pending = 0;
        ++blocks_done;
        if (network && progress_sink != nullptr) {
            progress_sink->Progress("block", blocks_done, BlockCount(g.ControllerType));
        }
        if (index < g.BlockLastIndex[type]) {
            ++index;
        } else {
            index = 0;
            type = config::NextBlockType(g.ControllerType, type);
        }
    };

    for (;;) {
        if (network) {
            transfer::TurnResult r = transfer::NetworkTurn(pending, &previous_second);
            if (r == transfer::TurnResult::kFailed) break;
            if (r == transfer::TurnResult::kEnded) {
                advance();
                continue;
            }
            if (pending != 0) continue;
        } else if (g.CommandError) {
            break;
        }

        if (type == config::kBlockEnd) {
            RunTrendLogStep();
            break;
        }
        if (type == config::kBlockAnalogInput) {
            g.BlockLastIndex[config::kBlockMeter] = g.ControllerType == command::kQtr5100MB ? 62 : 7;
        }
        if (check_only) {
            config::ReadSection(type, static_cast<uint8_t>(index));
            pending = 0;
        } else {
            pending = transfer::TransferBlock(type, static_cast<uint8_t>(index));
        }
        if (g.CommandError) break;
        if (!network) {
            advance();
        } else if (pending != 0) {
            unsent_since_ms = 0;
        } else {
            uint64_t now = bacnet::NowMs();
            if (unsent_since_ms == 0) unsent_since_ms = now;
            if (now - unsent_since_ms >= unsent_limit_ms) {
                command::FailCommand("Error: Unable to send request to device");
                break;
            }
            transfer::ReceiveAndProcess(transfer::kTurnWaitMs);  // no busy loop while it cannot go out
        }
    }

    CloseFiles();
    return g.CommandError ? 1 : 0;
}

}  // namespace tw::app
