// Two offline commands on two contexts at once, a step of one and then a step
// of the other (a configuration block, or a trend log): each ends as it does
// when it runs alone. Nothing of one command may reach the other.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/command.h"
#include "app/file_command_handlers.h"
#include "cli/headless_view.h"
#include "config/block_sequence.h"
#include "config/records.h"
#include "config/section_readers.h"
#include "support/config_fixture.h"
#include "transfer/block_transfer.h"
#include "trendlog/trend_log_section.h"
#include "trendlog/trend_log_write.h"

namespace tw::app {
namespace {

// One offline command, run a step at a time: Check Config, or Make HEX into
// `image`, of the text `text`.
class SteppedCommand {
public:
    SteppedCommand(bool hex, const std::string& text, const std::string& image) : hex_(hex) {
        ctx_->CommandMode = command::Mode::kOffline;
        ctx_->ImageKind = hex ? command::Image::kHex : command::Image::kNone;
        ctx_->ConfigTextFile = fopen(text.c_str(), "rb");
        if (hex) ctx_->ImageFile = fopen(image.c_str(), "wb");
    }
    ~SteppedCommand() { Close(); }
    SteppedCommand(const SteppedCommand&) = delete;
    SteppedCommand& operator=(const SteppedCommand&) = delete;

    bool Done() const { return done_; }
    const Command& ctx() const { return *ctx_; }

    // The next block, or the next trend log once the blocks are done.
    void Step() {
        Command& c = *ctx_;
        if (type_ != config::kBlockEnd) {
            if (hex_) {
                transfer::TransferBlock(c, type_, static_cast<uint8_t>(index_));
            } else {
                config::ReadSection(c, type_, static_cast<uint8_t>(index_));
            }
            if (index_ < config::LastBlockIndex(c.ControllerType, type_)) {
                ++index_;
            } else {
                index_ = 0;
                type_ = config::NextBlockType(c.ControllerType, type_);
            }
        } else if (trend_log_ < c.TrendLogCount) {
            trendlog::ReadTrendLogSection(c, static_cast<uint32_t>(trend_log_));
            if (!c.CommandError && hex_) trendlog::WriteTrendLog(c, static_cast<uint32_t>(trend_log_));
            ++trend_log_;
        }
        done_ = c.CommandError || (type_ == config::kBlockEnd && trend_log_ >= c.TrendLogCount);
        if (done_) Close();
    }

private:
    void Close() {
        for (FILE** f : {&ctx_->ConfigTextFile, &ctx_->ImageFile}) {
            if (*f != nullptr) fclose(*f);
            *f = nullptr;
        }
    }

    std::unique_ptr<Command> ctx_ = std::make_unique<Command>();
    bool hex_;
    config::BlockType type_ = config::kBlockGeneral;
    int index_ = 0;
    int32_t trend_log_ = 0;
    bool done_ = false;
};

struct Alone {
    std::string status;  // StatusMessage
    bool failed;
    std::string image;  // Make HEX only
};

// The command run alone, through the dialog's handler, on a fresh context.
Alone RunAlone(bool hex, const test::TempDir& dir, const std::string& name, const std::string& text) {
    test::WriteFile(dir.File(name + ".txt"), text);
    auto ctx = std::make_unique<Command>();
    cli::HeadlessView view;
    RunFileCommandHandler(*ctx, hex ? FileCommand::kMakeHex : FileCommand::kCheckConfig, dir.File(name + ".txt"), 0,
                          view);
    return {ctx->StatusMessage, ctx->CommandError != 0, hex ? test::ReadFile(dir.File(name + ".hex")) : ""};
}

std::string Example(const std::string& name) { return test::ReadFile(test::SourcePath("examples/" + name + ".txt")); }

// The text up to (not including) its first line that starts with `marker`,
// then `tail`.
std::string BrokenAt(const std::string& text, const std::string& marker, const std::string& tail) {
    return text.substr(0, text.find("\n" + marker) + 1) + tail;
}

TEST(InterleavedCommands, EachEndsAsItDoesAlone) {
    struct Side {
        bool hex;
        std::string text;
    };
    const struct {
        const char* what;
        Side a, b;
    } cases[] = {
        {"check of one model beside the image of another", {false, Example("qtr5100mb")}, {true, Example("qtr5100wm")}},
        {"two images of two models", {true, Example("qtr5100spmm")}, {true, Example("qtr5100")}},
        {"a check that fails beside an image",
         {false, BrokenAt(Example("qtr5100mm"), "Analog Input", "Analog Input : 0\nInput Mode : bogus\n")},
         {true, Example("qtr5100mm")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const Alone alone_a = RunAlone(c.a.hex, dir, "alone-a", c.a.text);
        const Alone alone_b = RunAlone(c.b.hex, dir, "alone-b", c.b.text);
        test::WriteFile(dir.File("a.txt"), c.a.text);
        test::WriteFile(dir.File("b.txt"), c.b.text);
        SteppedCommand a(c.a.hex, dir.File("a.txt"), dir.File("a.hex"));
        SteppedCommand b(c.b.hex, dir.File("b.txt"), dir.File("b.hex"));
        // Bounded: no example has near this many blocks and trend logs.
        for (int step = 0; step < 10000 && !(a.Done() && b.Done()); ++step) {
            if (!a.Done()) a.Step();
            if (!b.Done()) b.Step();
        }
        ASSERT_TRUE(a.Done() && b.Done());
        EXPECT_EQ(a.ctx().StatusMessage, alone_a.status);
        EXPECT_EQ(a.ctx().CommandError != 0, alone_a.failed);
        EXPECT_EQ(b.ctx().StatusMessage, alone_b.status);
        EXPECT_EQ(b.ctx().CommandError != 0, alone_b.failed);
        if (c.a.hex) {
            EXPECT_TRUE(test::ReadFile(dir.File("a.hex")) == alone_a.image) << "a.hex differs";
        }
        if (c.b.hex) {
            EXPECT_TRUE(test::ReadFile(dir.File("b.hex")) == alone_b.image) << "b.hex differs";
        }
    }
}

}  // namespace
}  // namespace tw::app
