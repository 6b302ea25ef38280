// Check Config and Make HEX over whole files, through the button handlers.
#include <gtest/gtest.h>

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
    command::ResetCommandState();
    cli::HeadlessView view;
    bool ok = RunFileCommandHandler(command, dir.File("site.txt"), 0, view);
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

TEST(MakeHex, FailureLeavesTheLinesWrittenSoFar) {
    // Break the fifth analog input: the image keeps the general block and
    // analog inputs 0 to 3.
    std::vector<std::string> lines = Lines(Example("qtr5100"));
    size_t ai4 = FindLine(lines, "Analog Input: 4");
    ASSERT_LT(ai4, lines.size());
    lines[ai4 + 1] = "  Input Mode : FAST";
    test::TempDir dir;
    Outcome r = RunOn(FileCommand::kMakeHex, dir, Join(lines, 0, lines.size()));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, "Line " + std::to_string(ai4 + 2) +
                            ": Error - Input Mode must be one of: CURRENT, 0-20MA, 4-20MA, VOLTAGE, RAW, SENSOR, "
                            "RESISTANCE or DIGITAL");
    std::vector<std::string> image = Lines(test::ReadFile(dir.File("site.hex")));
    ASSERT_EQ(image.size(), 5u);
    for (size_t i = 0; i < image.size(); ++i) {
        // Block type 0 then 1, indices 0..3: "...2E 21 tt 21 ii 21 00...".
        std::string expect = i == 0 ? "2E210021002100" : "2E2101210" + std::to_string(i - 1) + "2100";
        EXPECT_NE(image[i].find(expect), std::string::npos) << i << ": " << image[i];
        EXPECT_EQ(image[i].back(), '\r');  // CR LF line ends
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
    // The handler hands the text before the last "." to the driver: a file
    // named site.old.txt is opened again as site.old.txt.
    test::TempDir dir;
    test::WriteFile(dir.File("site.old.txt"), Example("qtr5100"));
    command::ResetCommandState();
    cli::HeadlessView view;
    EXPECT_TRUE(RunFileCommandHandler(FileCommand::kCheckConfig, dir.File("site.old.txt"), 0, view));
    EXPECT_EQ(view.status(), "File check ok");
    EXPECT_FALSE(RunFileCommandHandler(FileCommand::kCheckConfig, dir.File("site.old"), 0, view));
    EXPECT_EQ(view.status(), "Unable to open file " + dir.File("site") + ".txt for input.");
}

}  // namespace
}  // namespace tw::app
