/*
 * Drives the four file commands. It opens BASE.txt and, by mode, a temporary output or a hex
 * image, walks the controller model's block sequence and then its trend logs, and closes the
 * files, committing output only on success. PrepareFileCommand must run before
 * RunPreparedFileCommand or AbandonFileCommand. For Set Config it first runs the whole sequence as
 * Check Config, rewinds the input and counts the planned requests. RunSequence is one loop for
 * every mode: offline it advances after each block, while on the network it alternates NetworkTurn
 * with TransferBlock and keeps at most one block pending; CommandError and StatusMessage carry any
 * failure to the caller.
 */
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
#include "app/command.h"

namespace tw::app {

namespace {

// Adapts the trend-log readout's callback to ProgressSink; the second argument is ignored, and
// `sink` must be the ProgressSink that SetTrendLogProgress was given.
void ForwardTrendLogProgress(void* sink, uint32_t, uint32_t done, uint32_t total) {
    static_cast<ProgressSink*>(sink)->Progress("trend log", static_cast<int>(done), static_cast<int>(total));
}

// Maps each InputOpen outcome to a status message: only kOk returns true, and every other case
// fails the command and falls through to the final false.
bool OpenInput(command::CommandState& ctx, const char* text_name) {
    switch (command::OpenConfigInput(text_name, &ctx.ConfigTextFile)) {
        case command::InputOpen::kOk:
            return true;
        case command::InputOpen::kCannotOpen:
            command::FailCommand(ctx, "Unable to open file %s for input.", text_name);
            break;
        case command::InputOpen::kNotRegular:
            command::FailCommand(ctx, "Unable to open file %s for input: not a regular file.", text_name);
            break;
        case command::InputOpen::kTooLarge:
            // The limit is shown in whole megabytes by integer division of kMaxInputFileSize.
            command::FailCommand(ctx, "Unable to open file %s for input: larger than %ld MB.", text_name,
                                 command::kMaxInputFileSize / (1024 * 1024));
            break;
    }
    return false;
}

bool OpenFiles(command::CommandState& ctx, const char* base_path) {
    // Both names are built even when only one file is opened, so that the messages and CloseFiles
    // can name either.
    snprintf(ctx.TextFileName, sizeof ctx.TextFileName, "%s.txt", base_path);
    snprintf(ctx.ImageFileName, sizeof ctx.ImageFileName, "%s.hex", base_path);

    // Get Config writes the text file through an output, and ConfigTextFile points at that
    // output's FILE so that CloseFiles can tell it apart from an input it must fclose.
    if (ctx.CommandMode == command::Mode::kRead) {
        if (!command::OpenOutput(ctx.TextFileName, &ctx.text_output)) {
            command::FailCommand(ctx, "Unable to open file %s for output.", ctx.TextFileName);
            return false;
        }
        ctx.ConfigTextFile = ctx.text_output.file;
        return true;
    }
    if (!OpenInput(ctx, ctx.TextFileName)) return false;
    if (ctx.ImageKind == command::Image::kHex) {
        if (!command::OpenOutput(ctx.ImageFileName, &ctx.image_output)) {
            command::FailCommand(ctx, "Unable to open file %s for hex output.", ctx.ImageFileName);
            return false;
        }
        ctx.ImageFile = ctx.image_output.file;
    }
    return true;
}

// Closes the files; a successful command's output replaces the target, any
// other leaves the target as it was.
void CloseFiles(command::CommandState& ctx) {
    // The Get Config text file belongs to text_output and is settled below by CommitOutput or
    // AbandonOutput; only an input file is closed here.
    if (ctx.ConfigTextFile != nullptr && ctx.ConfigTextFile != ctx.text_output.file) fclose(ctx.ConfigTextFile);
    ctx.ConfigTextFile = nullptr;
    ctx.ImageFile = nullptr;
    // A stop that came while the last reply was handled still counts.
    const bool ok = !command::StopRequested(ctx) && !ctx.CommandError;
    // Each opened output is either committed or abandoned; a failed commit turns the command into
    // a failure that names the target.
    command::OutputFile* outputs[] = {&ctx.text_output, &ctx.image_output};
    for (command::OutputFile* out : outputs) {
        if (out->file == nullptr) continue;
        if (!ok) {
            command::AbandonOutput(out);
        } else if (!command::CommitOutput(out)) {
            command::FailCommand(ctx, "Unable to write file %s.", out->target);
        }
    }
}

// `planned` (may be null): the trend-log writes a Set Config of the file
// makes are added to it while the file is checked.
void RunTrendLogStep(Command& ctx, uint32_t* planned) {
    const bool offline = ctx.CommandMode == command::Mode::kOffline;
    // Get Config reads every trend log from the device in one call; the other modes parse the
    // file's trend-log sections one at a time, by index from 0 to TrendLogCount - 1.
    if (ctx.CommandMode == command::Mode::kRead) {
        trendlog::ReadTrendLogs(ctx);
        return;
    }
    for (int32_t i = 0; i < ctx.TrendLogCount; ++i) {
        if (command::StopRequested(ctx)) return;
        trendlog::ReadTrendLogSection(ctx, static_cast<uint32_t>(i));
        if (ctx.CommandError) return;
        // Writes are counted after parsing and before any write, which is how Set Config's check
        // pass fills RequestsPlanned.
        if (planned != nullptr) *planned += trendlog::CountTrendLogWrites(ctx);
        if (offline && ctx.ImageKind != command::Image::kHex) continue;  // Check Config
        // Only the network modes report progress, as "trend log i+1 of TrendLogCount": the first
        // of three reports 1 of 3.
        if (!offline && ctx.progress_sink != nullptr) {
            ctx.progress_sink->Progress("trend log", i + 1, ctx.TrendLogCount);
        }
        if (!trendlog::WriteTrendLog(ctx, static_cast<uint32_t>(i))) {
            // An image that cannot be written, or a stop, keeps its own message.
            if (offline && ctx.CommandError) return;
            // A stop replaces the write error with the stop text; offline messages carry
            // surrounding line breaks and network ones do not.
            if (command::stop_requested) {
                command::FailCommand(ctx, "%s", command::kStoppedText);
            } else if (offline) {
                command::FailCommand(ctx, "\nError writing Trend Log %d\n", i);
            } else {
                command::FailCommand(ctx, "Error writing Trend Log %d", i);
            }
            return;
        }
    }
}

}  // namespace

void SetProgressSink(Command& ctx, ProgressSink* sink) {
    ctx.progress_sink = sink;
    // The trend-log readout reports through the same sink.
    trendlog::SetTrendLogProgress(ctx.trend_log_progress, sink == nullptr ? nullptr : ForwardTrendLogProgress, sink);
}

int BlockCount(command::ControllerModel controller_type) {
    // Walks the block types from General until NextBlockType returns kBlockEnd, adding each type's
    // last index plus one: a type whose last index is 7 adds 8 blocks.
    int count = 0;
    for (config::BlockType type = config::kBlockGeneral; type != config::kBlockEnd;
         type = config::NextBlockType(controller_type, type)) {
        count += config::LastBlockIndex(controller_type, type) + 1;
    }
    return count;
}

void BasePathOf(const char* path, char* base, unsigned long base_size) {
    // The copy is truncated to base_size.
    snprintf(base, base_size, "%s", path);
    // Only a dot of the file name counts: one in a folder name ("my.dir/site")
    // would point the command at another file in another folder.
    char* name = base;
    // `name` ends at the character after the last slash or backslash. For "C:\my.dir\site.txt" the
    // last dot of "site.txt" is cut, giving "C:\my.dir\site"; "my.dir/site" has no dot in its name
    // and is left whole.
    for (char* p = base; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    char* dot = strrchr(name, '.');
    if (dot != nullptr) *dot = '\0';
}

namespace {

// The blocks of the file's model, then its trend logs, as CommandMode says.
void RunSequence(Command& ctx, uint32_t* planned) {
    // Reader and held block are reset so that each pass starts at the file's first block; Set
    // Config runs this twice, once to check and once to send.
    config::ResetReader(ctx);
    const bool network = ctx.CommandMode != command::Mode::kOffline;
    const bool check_only = !network && ctx.ImageKind != command::Image::kHex;
    uint64_t previous_second = bacnet::NowMs() / 1000;
    ctx.CommandError = false;
    ctx.StatusMessage[0] = '\0';  // a failure always leaves its own text here
    config::BlockType type = config::kBlockGeneral;
    int index = 0;
    uint8_t pending = 0;
    transfer::ForgetHeldBlock(ctx);
    // A block that cannot be sent (device unbound, no invoke ID, request too
    // long) is tried again for as long as a silent device would be.
    const uint64_t unsent_limit_ms =
        static_cast<uint64_t>(bacnet::g_stack.settings.ApduTimeout) * (bacnet::g_stack.settings.ApduRetries + 1u);
    uint64_t unsent_since_ms = 0;

    int blocks_done = 0;
    // Counts one block done, reports "block k of BlockCount", and steps `index` through the
    // current type's blocks before moving to the next type at index 0.
    auto advance = [&]() {
        pending = 0;
        ++blocks_done;
        if (ctx.CommandMode == command::Mode::kWrite) ++ctx.RequestsWritten;
        if (network && ctx.progress_sink != nullptr) {
            ctx.progress_sink->Progress("block", blocks_done, BlockCount(ctx.ControllerType));
        }
        if (index < config::LastBlockIndex(ctx.ControllerType, type)) {
            ++index;
        } else {
            index = 0;
            type = config::NextBlockType(ctx.ControllerType, type);
        }
    };

    for (;;) {
        if (network) {
            // NetworkTurn settles the pending block first: kEnded advances, kFailed stops, and
            // while a block is still pending no new one is started.
            transfer::TurnResult r = transfer::NetworkTurn(ctx, pending, &previous_second);
            if (r == transfer::TurnResult::kFailed) break;
            if (r == transfer::TurnResult::kEnded) {
                advance();
                continue;
            }
            if (pending != 0) continue;
        } else if (ctx.CommandError || command::StopRequested(ctx)) {
            break;
        }

        // Once the block types are used up, the trend logs run once and the loop ends.
        if (type == config::kBlockEnd) {
            RunTrendLogStep(ctx, planned);
            break;
        }
        if (check_only) {
            config::ReadSection(ctx, type, static_cast<uint8_t>(index));
            pending = 0;
        } else {
            // A nonzero `pending` means a request went out; zero on the network means the block
            // could not be sent and is tried again on a later turn.
            pending = transfer::TransferBlock(ctx, type, static_cast<uint8_t>(index));
        }
        if (ctx.CommandError) break;
        if (!network) {
            advance();
        } else if (pending != 0) {
            unsent_since_ms = 0;
        } else {
            // The unsent timer starts at the first send that fails and is reset by any send that
            // goes out; after unsent_limit_ms of failures the command fails.
            uint64_t now = bacnet::NowMs();
            if (unsent_since_ms == 0) unsent_since_ms = now;
            if (now - unsent_since_ms >= unsent_limit_ms) {
                command::FailCommand(ctx, "Error: Unable to send request to device");
                break;
            }
            session::ReceiveAndProcess(ctx, session::kTurnWaitMs);  // no busy loop while it cannot go out
        }
    }
}

}  // namespace

bool PrepareFileCommand(Command& ctx, const char* base_path) {
    // An open failure still closes whatever did open.
    ctx.CommandError = false;
    ctx.RequestsPlanned = 0;
    ctx.RequestsWritten = 0;
    if (!OpenFiles(ctx, base_path)) {
        CloseFiles(ctx);
        return false;
    }
    if (ctx.CommandMode != command::Mode::kWrite) return true;

    // Set Config reads the whole file through Check Config first: a file with
    // an error must not leave the controller half written.
    const command::Image image_kind = ctx.ImageKind;
    // Offline with no image makes RunSequence only parse the file; the mode and image kind are
    // restored right after.
    ctx.CommandMode = command::Mode::kOffline;
    ctx.ImageKind = command::Image::kNone;
    uint32_t trend_log_writes = 0;
    RunSequence(ctx, &trend_log_writes);
    ctx.CommandMode = command::Mode::kWrite;
    ctx.ImageKind = image_kind;
    // The rewind happens only after a clean check, because the sending pass reads the file again
    // from its start.
    if (!ctx.CommandError && !command::RewindConfigInput(ctx.ConfigTextFile)) {
        command::FailCommand(ctx, "Unable to open file %s for input.", ctx.TextFileName);
    }
    if (ctx.CommandError) {
        CloseFiles(ctx);
        return false;
    }
    // Every block plus each trend-log write the check found: 33 blocks and 2 writes give 35.
    ctx.RequestsPlanned = static_cast<uint32_t>(BlockCount(ctx.ControllerType)) + trend_log_writes;
    return true;
}

bool RunPreparedFileCommand(Command& ctx) {
    ctx.RequestsWritten = 0;
    // A stop requested beforehand skips the sequence; CloseFiles still runs and, seeing the stop,
    // abandons the output.
    if (!command::StopRequested(ctx)) RunSequence(ctx, nullptr);
    CloseFiles(ctx);
    return !ctx.CommandError;
}

void AbandonFileCommand(command::CommandState& ctx) {
    // A set CommandError makes CloseFiles abandon every output instead of committing it.
    if (!ctx.CommandError) ctx.CommandError = true;
    CloseFiles(ctx);
}

bool RunFileCommand(Command& ctx, const char* base_path) {
    if (!PrepareFileCommand(ctx, base_path)) return false;
    return RunPreparedFileCommand(ctx);
}

}  // namespace tw::app
