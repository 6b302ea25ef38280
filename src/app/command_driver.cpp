#include "app/command_driver.h"

#include <cstdio>
#include <cstring>

#include "bacnet/platform_socket.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"
#include "command/command_state.h"
#include "command/input_file.h"
#include "command/output_file.h"
#include "config/reader.h"
#include "config/block_sequence.h"
#include "config/records.h"
#include "config/section_readers.h"
#include "transfer/block_transfer.h"
#include "session/network_wait.h"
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

bool OpenInput(const char* text_name) {
    switch (command::OpenConfigInput(text_name, &g.ConfigTextFile)) {
        case command::InputOpen::kOk:
            return true;
        case command::InputOpen::kCannotOpen:
            command::FailCommand("Unable to open file %s for input.", text_name);
            break;
        case command::InputOpen::kNotRegular:
            command::FailCommand("Unable to open file %s for input: not a regular file.", text_name);
            break;
        case command::InputOpen::kTooLarge:
            command::FailCommand("Unable to open file %s for input: larger than %ld MB.", text_name,
                                 command::kMaxInputFileSize / (1024 * 1024));
            break;
    }
    return false;
}

bool OpenFiles(const char* base_path) {
    snprintf(g.TextFileName, sizeof g.TextFileName, "%s.txt", base_path);
    snprintf(g.ImageFileName, sizeof g.ImageFileName, "%s.hex", base_path);

    if (g.CommandMode == command::Mode::kRead) {
        if (!command::OpenOutput(g.TextFileName, &g.text_output)) {
            command::FailCommand("Unable to open file %s for output.", g.TextFileName);
            return false;
        }
        g.ConfigTextFile = g.text_output.file;
        return true;
    }
    if (!OpenInput(g.TextFileName)) return false;
    if (g.ImageKind == command::Image::kHex) {
        if (!command::OpenOutput(g.ImageFileName, &g.image_output)) {
            command::FailCommand("Unable to open file %s for hex output.", g.ImageFileName);
            return false;
        }
        g.ImageFile = g.image_output.file;
    }
    return true;
}

// Closes the files; a successful command's output replaces the target, any
// other leaves the target as it was.
void CloseFiles() {
    if (g.ConfigTextFile != nullptr && g.ConfigTextFile != g.text_output.file) fclose(g.ConfigTextFile);
    g.ConfigTextFile = nullptr;
    g.ImageFile = nullptr;
    // A stop that came while the last reply was handled still counts.
    const bool ok = !command::StopRequested() && !g.CommandError;
    command::OutputFile* outputs[] = {&g.text_output, &g.image_output};
    for (command::OutputFile* out : outputs) {
        if (out->file == nullptr) continue;
        if (!ok) {
            command::AbandonOutput(out);
        } else if (!command::CommitOutput(out)) {
            command::FailCommand("Unable to write file %s.", out->target);
        }
    }
}

// `planned` (may be null): the trend-log writes a Set Config of the file
// makes are added to it while the file is checked.
void RunTrendLogStep(uint32_t* planned) {
    const bool offline = g.CommandMode == command::Mode::kOffline;
    if (g.CommandMode == command::Mode::kRead) {
        trendlog::ReadTrendLogs();
        return;
    }
    for (int32_t i = 0; i < g.TrendLogCount; ++i) {
        if (command::StopRequested()) return;
        trendlog::ReadTrendLogSection(static_cast<uint32_t>(i));
        if (g.CommandError) return;
        if (planned != nullptr) *planned += trendlog::CountTrendLogWrites();
        if (offline && g.ImageKind != command::Image::kHex) continue;  // Check Config
        if (!offline && progress_sink != nullptr) progress_sink->Progress("trend log", i + 1, g.TrendLogCount);
        if (!trendlog::WriteTrendLog(static_cast<uint32_t>(i))) {
            // An image that cannot be written, or a stop, keeps its own message.
            if (offline && g.CommandError) return;
            if (command::stop_requested) {
                command::FailCommand("%s", command::kStoppedText);
            } else if (offline) {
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

ProgressSink* CurrentProgressSink() { return progress_sink; }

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
    // Only a dot of the file name counts: one in a folder name ("my.dir/site")
    // would point the command at another file in another folder.
    char* name = base;
    for (char* p = base; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    char* dot = strrchr(name, '.');
    if (dot != nullptr) *dot = '\0';
}

namespace {

// The blocks of the file's model, then its trend logs, as CommandMode says.
void RunSequence(uint32_t* planned) {
    config::ResetReader();
    const bool network = g.CommandMode != command::Mode::kOffline;
    const bool check_only = !network && g.ImageKind != command::Image::kHex;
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
        static_cast<uint64_t>(bacnet::g_stack.settings.ApduTimeout) * (bacnet::g_stack.settings.ApduRetries + 1u);
    uint64_t unsent_since_ms = 0;

    int blocks_done = 0;
    auto advance = [&]() {
        pending = 0;
        ++blocks_done;
        if (g.CommandMode == command::Mode::kWrite) ++g.RequestsWritten;
        if (network && progress_sink != nullptr) {
            progress_sink->Progress("block", blocks_done, BlockCount(g.ControllerType));
        }
        if (index < config::LastBlockIndex(g.ControllerType, type)) {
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
        } else if (g.CommandError || command::StopRequested()) {
            break;
        }

        if (type == config::kBlockEnd) {
            RunTrendLogStep(planned);
            break;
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
            session::ReceiveAndProcess(session::kTurnWaitMs);  // no busy loop while it cannot go out
        }
    }
}

}  // namespace

bool PrepareFileCommand(const char* base_path) {
    g.CommandError = 0;
    g.RequestsPlanned = 0;
    g.RequestsWritten = 0;
    if (!OpenFiles(base_path)) {
        CloseFiles();
        return false;
    }
    if (g.CommandMode != command::Mode::kWrite) return true;

    // Set Config reads the whole file through Check Config first: a file with
    // an error must not leave the controller half written.
    const command::Image image_kind = g.ImageKind;
    g.CommandMode = command::Mode::kOffline;
    g.ImageKind = command::Image::kNone;
    uint32_t trend_log_writes = 0;
    RunSequence(&trend_log_writes);
    g.CommandMode = command::Mode::kWrite;
    g.ImageKind = image_kind;
    if (!g.CommandError && !command::RewindConfigInput(g.ConfigTextFile)) {
        command::FailCommand("Unable to open file %s for input.", g.TextFileName);
    }
    if (g.CommandError) {
        CloseFiles();
        return false;
    }
    g.RequestsPlanned = static_cast<uint32_t>(BlockCount(g.ControllerType)) + trend_log_writes;
    return true;
}

bool RunPreparedFileCommand() {
    g.RequestsWritten = 0;
    if (!command::StopRequested()) RunSequence(nullptr);
    CloseFiles();
    return !g.CommandError;
}

void AbandonFileCommand() {
    if (!g.CommandError) g.CommandError = 1;
    CloseFiles();
}

bool RunFileCommand(const char* base_path) {
    if (!PrepareFileCommand(base_path)) return false;
    return RunPreparedFileCommand();
}

}  // namespace tw::app
