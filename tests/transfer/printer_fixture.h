// Test helpers for the configuration printer: a file in a temporary folder
// that stands as the command's ConfigTextFile, and blocks made by the encoder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bacnet/encoding.h"
#include "command/command_state.h"
#include "config/block_encoder.h"
#include "support/config_fixture.h"
#include "transfer/config_printer.h"
#include "transfer/transfer_state.h"

namespace tw::test {

// The printer's output file; Attach makes it the command's text file again
// (ConfigText replaces it while a text is read).
class PrinterOutput {
public:
    explicit PrinterOutput(command::CommandState& ctx) : ctx_(ctx), path_(dir_.File("printed.txt")) {
        file_ = fopen(path_.c_str(), "w+b");
        Attach();
    }
    ~PrinterOutput() {
        if (ctx_.ConfigTextFile == file_) ctx_.ConfigTextFile = nullptr;
        if (file_ != nullptr) fclose(file_);
    }
    PrinterOutput(const PrinterOutput&) = delete;
    PrinterOutput& operator=(const PrinterOutput&) = delete;

    void Attach() { ctx_.ConfigTextFile = file_; }
    // Everything printed so far, as it stands on disk.
    std::string Text() {
        fflush(file_);
        return ReadFile(path_);
    }

private:
    command::CommandState& ctx_;
    TempDir dir_;
    std::string path_;
    FILE* file_ = nullptr;
};

// "\n" line ends to the CR LF of the file.
inline std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The block of a record, as EncodeBlock makes it (empty when it gives 0).
inline std::vector<uint8_t> EncodeRecord(command::CommandState& ctx, config::BlockType block_type, uint8_t index,
                                         const void* record) {
    uint8_t out[bacnet::kMaxApdu];
    size_t n = config::EncodeBlock(ctx, block_type, index, record, out, sizeof out);
    return std::vector<uint8_t>(out, out + n);
}

// Hands a whole block to PrintBlock the way a read reply does: type and index
// from its first two values, the rest as the block's bytes.
inline void PrintEncoded(transfer::TransferState& ctx, const std::vector<uint8_t>& block) {
    uint32_t header[2] = {};
    size_t pos = 0;
    for (uint32_t& value : header) {
        bacnet::TagHeader h;
        size_t hs = bacnet::DecodeTagHeader(block.data() + pos, block.size() - pos, &h);
        if (hs == 0 || h.lvt > block.size() - pos - hs) return;
        pos += hs;
        pos += bacnet::DecodeUnsigned(block.data() + pos, block.size() - pos, h.lvt, &value);
    }
    transfer::PrintBlock(ctx, static_cast<uint8_t>(header[0]), static_cast<uint8_t>(header[1]), block.data() + pos,
                         block.size() - pos);
}

}  // namespace tw::test
