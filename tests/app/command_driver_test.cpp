#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/command_driver.h"
#include "config/block_sequence.h"
#include "command/command_state.h"
#include "support/config_fixture.h"

namespace tw::app {
namespace {

TEST(BlockSequence, FollowsTheModelRow) {
    struct Case {
        int32_t controller;
        std::vector<int> types;
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 7}},
        {1, {0, 1, 2, 3, 4, 5, 7}},
        {3, {0, 1, 2, 3, 4, 5, 7}},
        {2, {0, 1, 2, 3, 4, 6, 7}},
        {10, {0, 1, 2, 3, 4, 6, 7}},
        {-1, {0, 1, 2, 3, 4, 6, 7}},  // any other value follows the Modbus row
        {7, {0, 1, 2, 3, 4, 6, 7}},
    };
    for (const Case& c : cases) {
        std::vector<int> seen = {0};
        for (int t = 0; t != 7 && seen.size() < 10;) seen.push_back(t = config::NextBlockType(c.controller, t));
        EXPECT_EQ(seen, c.types) << "controller " << c.controller;
    }
}

TEST(BlockSequence, CountsPerModel) {
    EXPECT_EQ(BlockCount(0), 33);
    EXPECT_EQ(BlockCount(1), 41);
    EXPECT_EQ(BlockCount(3), 96);
    EXPECT_EQ(BlockCount(2), 96);
    EXPECT_EQ(BlockCount(10), 96);
}

TEST(BasePath, IsTheTextBeforeTheLastDotOfTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\cfg\\site1.txt", "C:\\cfg\\site1"},
        {"C:\\cfg\\site1.old.txt", "C:\\cfg\\site1.old"},
        {"/home/eng/site", "/home/eng/site"},
        {"/home/eng/site.", "/home/eng/site"},
        // A dot in a folder name is no extension: "my.dir/site" is not "my".
        {"my.dir/site", "my.dir/site"},
        {"/srv/v1.2/site.txt", "/srv/v1.2/site"},
        {"C:\\cfg.old\\site1", "C:\\cfg.old\\site1"},
        {".hidden", ""},
        {"", ""},
    };
    for (const auto& [path, base] : cases) {
        char out[command::kPathSize];
        BasePathOf(path, out, sizeof out);
        EXPECT_STREQ(out, base) << path;
    }
}

TEST(RunFileCommand, MissingTextFileNamesTheFullPathAndCreatesNoImage) {
    test::TempDir dir;
    command::ResetCommandState();
    command::g.CommandMode = command::kModeOffline;
    command::g.ImageKind = command::kImageHex;
    std::string base = dir.File("absent");
    EXPECT_EQ(RunFileCommand(base.c_str()), 1);
    EXPECT_EQ(test::Status(), "Unable to open file " + base + ".txt for input.");
    EXPECT_TRUE(test::Failed());
    EXPECT_FALSE(std::filesystem::exists(base + ".hex"));
}

TEST(RunFileCommand, UnwritableImageIsReported) {
    test::TempDir dir;
    test::WriteFile(dir.File("site.txt"), "Controller Type : QTR-5100\n");
    std::filesystem::create_directory(dir.File("site.hex"));  // a folder cannot be opened as a file
    command::ResetCommandState();
    command::g.CommandMode = command::kModeOffline;
    command::g.ImageKind = command::kImageHex;
    std::string base = dir.File("site");
    EXPECT_EQ(RunFileCommand(base.c_str()), 1);
    EXPECT_EQ(test::Status(), "Unable to open file " + base + ".hex for hex output.");
}

TEST(RunFileCommand, UnwritableTextFileForGetConfig) {
    test::TempDir dir;
    command::ResetCommandState();
    command::g.CommandMode = command::kModeRead;
    std::string base = dir.File("no/such/folder/site");
    EXPECT_EQ(RunFileCommand(base.c_str()), 1);
    EXPECT_EQ(test::Status(), "Unable to open file " + base + ".txt for output.");
}

}  // namespace
}  // namespace tw::app
