// Check Config and Make HEX over whole files, through the button handlers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/file_command_handlers.h"
#include "cli/headless_view.h"
#include "command/command_state.h"
#include "support/config_fixture.h"

namespace tw::app {
namespace {

const char* const kExamples[] = {"qtr5100", "qtr5100wm", "qtr5100mm", "qtr5100mb", "qtr5100spmm"};

std::string Example(const std::string& name) { return test::ReadFile(test::SourcePath("examples/" + name + ".txt")); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

std::string Join(const std::vector<std::string>& lines, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < lines.size(); ++i) out += lines[i] + "\n";
    return out;
}

// Index of the first line that starts with `prefix`.
size_t FindLine(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(prefix, 0) == 0) return i;
    }
    return lines.size();
}

struct Outcome {
    bool ok;
    std::string status;
};

Outcome RunOn(FileCommand command, const test::TempDir& dir, const std::string& text) {
    test::WriteFile(dir.File("site.txt"), text);
    auto ctx = std::make_unique<app::Command>();
    cli::HeadlessView view;
    bool ok = RunFileCommandHandler(*ctx, command, dir.File("site.txt"), 0, view);
    return {ok, view.status()};
}

TEST(CheckConfig, EveryExampleChecksOk) {
    // One process, one model after another: the meter count must follow each
    // file's own model (a QTR-5100MB file needs 63 meters, a QTR-5100WM file 8).
    const char* const order[] = {"qtr5100mb", "qtr5100wm", "qtr5100", "qtr5100spmm", "qtr5100mm", "qtr5100wm"};
    test::TempDir dir;
    for (const char* name : order) {
        Outcome r = RunOn(FileCommand::kCheckConfig, dir, Example(name));
        EXPECT_TRUE(r.ok) << name << ": " << r.status;
        EXPECT_EQ(r.status, "File check ok") << name;
    }
}

TEST(CheckConfig, ReadsExactlyTheModelsSections) {
    test::TempDir dir;
    // Whatever follows the last trend log is never read.
    for (const char* name : kExamples) {
        Outcome r = RunOn(FileCommand::kCheckConfig, dir, Example(name) + "this line is never read\n");
        EXPECT_EQ(r.status, "File check ok") << name;
    }
    // Without its last line the file ends where a key is still expected.
    std::vector<std::string> lines = Lines(Example("qtr5100wm"));
    Outcome cut = RunOn(FileCommand::kCheckConfig, dir, Join(lines, 0, lines.size() - 1));
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.status, "Line " + std::to_string(lines.size()) + ": Error - Unexpected end of file");
}

TEST(CheckConfig, WirelessModelStopsAtEightMeters) {
    // A QTR-5100WM file goes from meter 7 straight to the trend logs: a ninth
    // meter section stands where "Trend Log" is expected.
    std::vector<std::string> lines = Lines(Example("qtr5100wm"));
    size_t first_trend = FindLine(lines, "Trend Log:");
    ASSERT_LT(first_trend, lines.size());
    size_t meter7 = FindLine(lines, "Wireless Meter: 7");
    ASSERT_LT(meter7, first_trend);
    std::string text = Join(lines, 0, first_trend) + "Wireless Meter: 8\n  Disabled : Yes\n" +
                       Join(lines, first_trend, lines.size());
    test::TempDir dir;
    Outcome r = RunOn(FileCommand::kCheckConfig, dir, text);
    EXPECT_EQ(r.status, "Line " + std::to_string(first_trend + 1) + ": Error - Expecting Trend Log");
}

// Names in the folder: the finished files and nothing left behind.
std::vector<std::string> FolderEntries(const test::TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.File(""))) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(MakeHex, FailureLeavesThePreviousImageUntouched) {
    // A good image first; then the same file broken at the fifth analog input
    // (after five blocks were encoded), and at its very last line.
    const std::string good = Example("qtr5100");
    test::TempDir dir;
    ASSERT_TRUE(RunOn(FileCommand::kMakeHex, dir, good).ok);
    const std::string image = test::ReadFile(dir.File("site.hex"));
    ASSERT_GT(image.size(), 1000u);

    std::vector<std::string> lines = Lines(good);
    size_t ai4 = FindLine(lines, "Analog Input: 4");
    ASSERT_LT(ai4, lines.size());
    std::vector<std::string> bad_input = lines;
    bad_input[ai4 + 1] = "  Input Mode : FAST";
    std::vector<std::string> bad_last = lines;
    bad_last.back() = bad_last.back().substr(0, bad_last.back().find(':') + 1) + " x";
    const std::pair<std::string, size_t> cases[] = {{Join(bad_input, 0, bad_input.size()), ai4 + 2},
                                                    {Join(bad_last, 0, bad_last.size()), lines.size()}};
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(line);
        Outcome r = RunOn(FileCommand::kMakeHex, dir, text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status.rfind("Line " + std::to_string(line) + ": Error - ", 0), 0u) << r.status;
        EXPECT_TRUE(test::ReadFile(dir.File("site.hex")) == image) << "the previous image changed";
        EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"site.hex", "site.txt"}));
    }
}

#ifndef _WIN32
TEST(MakeHex, FullDiskFailsAndKeepsThePreviousImage) {
    // /dev/full takes nothing: the image must be refused, never reported made.
    // A link at the output path to it is refused before anything is written,
    // and the device node stays.
    test::TempDir dir;
    std::filesystem::create_symlink("/dev/full", dir.File("site.hex"));
    Outcome r = RunOn(FileCommand::kMakeHex, dir, Example("qtr5100"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, "Unable to open file " + dir.File("site") + ".hex for hex output.");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"site.hex", "site.txt"}));
}
#endif

TEST(MakeHex, FolderAtTheOutputPathIsRefusedAndStays) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("site.hex"));
    Outcome r = RunOn(FileCommand::kMakeHex, dir, Example("qtr5100"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, "Unable to open file " + dir.File("site") + ".hex for hex output.");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("site.hex")));
    EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"site.hex", "site.txt"}));
}

TEST(ConfigInput, ByteOrderMarkIsSkippedAndOddFilesAreRefused) {
    test::TempDir dir;
    // Many Windows editors start UTF-8 text with EF BB BF.
    Outcome r = RunOn(FileCommand::kCheckConfig, dir, "\xEF\xBB\xBF" + Example("qtr5100mm"));
    EXPECT_EQ(r.status, "File check ok");
    Outcome hex = RunOn(FileCommand::kMakeHex, dir, "\xEF\xBB\xBF" + Example("qtr5100"));
    EXPECT_TRUE(hex.ok) << hex.status;
    // Only at the start: anywhere else it is text of the line.
    r = RunOn(FileCommand::kCheckConfig, dir, "# note\n\xEF\xBB\xBF" + Example("qtr5100"));
    EXPECT_EQ(r.status, "Line 2: Error - Missing ':'");  // the comment mark is not in column 1

    // A device that never ends, a FIFO with no writer, a folder, a file past 16 MB.
    const std::string big = dir.File("big.txt");
    test::WriteFile(big, "");
    std::filesystem::resize_file(big, 16u * 1024 * 1024 + 1);
    std::filesystem::create_directory(dir.File("folder.txt"));
    std::vector<std::pair<std::string, const char*>> refused = {
        {dir.File("folder.txt"), "not a regular file."},
        {big, "larger than 16 MB."},
    };
#ifdef _WIN32
    refused.push_back({"NUL.txt", "not a regular file."});  // Windows' null device, whatever its extension
#else
    std::filesystem::create_symlink("/dev/zero", dir.File("zero.txt"));
    ASSERT_EQ(mkfifo(dir.File("fifo.txt").c_str(), 0600), 0);
    refused.push_back({dir.File("zero.txt"), "not a regular file."});
    refused.push_back({dir.File("fifo.txt"), "not a regular file."});
#endif
    for (const auto& [path, why] : refused) {
        SCOPED_TRACE(path);
        cli::HeadlessView view;
        auto ctx = std::make_unique<app::Command>();
        EXPECT_FALSE(RunFileCommandHandler(*ctx, FileCommand::kCheckConfig, path, 0, view));
        EXPECT_EQ(view.status(), "Unable to open file " + path + " for input: " + why);
    }
}

TEST(MakeHex, ImageLinesAreWellFormed) {
    test::TempDir dir;
    for (const char* name : kExamples) {
        Outcome r = RunOn(FileCommand::kMakeHex, dir, Example(name));
        ASSERT_EQ(r.status, "HEX file created ok") << name;
        std::vector<std::string> image = Lines(test::ReadFile(dir.File("site.hex")));
        for (std::string line : image) {
            ASSERT_FALSE(line.empty());
            ASSERT_EQ(line.back(), '\r');
            line.pop_back();
            unsigned long length = strtoul(line.substr(0, 4).c_str(), nullptr, 16);
            EXPECT_EQ(length * 2, line.size() - 4) << name;
            EXPECT_EQ(line.substr(4, 6), line.substr(4, 4) + "00") << "invoke ID 00: " << line;
            bool block = line.compare(4, 8, "00050012") == 0;
            bool trend = line.compare(4, 8, "0005000F") == 0;
            EXPECT_TRUE(block || trend) << line;
            if (block) {
                EXPECT_EQ(line.substr(12, 12), "0A03A719012E") << line;
                EXPECT_EQ(line.substr(line.size() - 2), "2F") << line;
            }
        }
    }
}

TEST(MakeHex, ErrorTextReplacesTheSuccessText) {
    test::TempDir dir;
    Outcome r = RunOn(FileCommand::kMakeHex, dir, "Controller Type : QTR-9000\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status,
              "Line 1: Error - Controller Type must be one of: QTR-5100, QTR-5100WM, QTR-5100MM or QTR-5100MB");
}

TEST(FileCommands, StatusShowsTheBasePathOfTheChosenFile) {
    app::Command ctx;
    // The handler hands the text before the last "." to the driver: a file
    // named site.old.txt is opened again as site.old.txt.
    test::TempDir dir;
    test::WriteFile(dir.File("site.old.txt"), Example("qtr5100"));
    cli::HeadlessView view;
    EXPECT_TRUE(RunFileCommandHandler(ctx, FileCommand::kCheckConfig, dir.File("site.old.txt"), 0, view));
    EXPECT_EQ(view.status(), "File check ok");
    EXPECT_FALSE(RunFileCommandHandler(ctx, FileCommand::kCheckConfig, dir.File("site.old"), 0, view));
    EXPECT_EQ(view.status(), "Unable to open file " + dir.File("site") + ".txt for input.");
}

}  // namespace
}  // namespace tw::app
