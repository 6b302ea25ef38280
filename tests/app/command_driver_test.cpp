/*
 * Tests of the command driver's file and block handling. They check the block-type order and block
 * count for each controller model, how a base path is cut from a file name, which status messages
 * RunFileCommand reports when the text file or the HEX image cannot be opened, and that a reply
 * which fails to decode during a network turn fails with a read or write message that depends on
 * the mode. The network test builds the stack on in-memory sockets and queues the device's answer
 * before the turn runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/command_driver.h"
#include "app/outcome_hooks.h"
#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "support/fake_socket.h"
#include "bacnet/handler_tables.h"
#include "bacnet/stack_state.h"
#include "bacnet/transactions.h"
#include "config/block_sequence.h"
#include "config/reader.h"
#include "command/command_state.h"
#include "support/config_fixture.h"
#include "transfer/network_turn.h"

namespace tw::app {
namespace {

// Starting at type 0, it follows NextBlockType until type 7 comes back. Controller 0 goes from 4
// straight to 7, controllers 1 and 3 pass through 5, and every other value passes through 6.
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
        // The ten-entry limit ends the walk if the sequence never reaches 7, so a broken table
        // fails the comparison instead of hanging.
        for (int t = 0; t != 7 && seen.size() < 10;) {
            seen.push_back(
                t = config::BlockCode(config::NextBlockType(command::ModelOf(c.controller), config::BlockTypeOf(t))));
        }
        EXPECT_EQ(seen, c.types) << "controller " << c.controller;
    }
}

// Total blocks for each controller model; the three Modbus-based models share the same count.
TEST(BlockSequence, CountsPerModel) {
    EXPECT_EQ(BlockCount(command::kQtr5100), 33);
    EXPECT_EQ(BlockCount(command::kQtr5100WM), 41);
    EXPECT_EQ(BlockCount(command::kQtr5100MB), 96);
    EXPECT_EQ(BlockCount(command::kQtr5100MM), 96);
    EXPECT_EQ(BlockCount(command::kQtr5100SPMM), 96);
}

// Only a dot in the last path component counts. With no dot the path is kept whole, and a trailing
// dot is dropped.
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
    // `out` is sized kPathSize, the buffer size that RunFileCommand itself uses for paths.
    for (const auto& [path, base] : cases) {
        char out[command::kPathSize];
        BasePathOf(path, out, sizeof out);
        EXPECT_STREQ(out, base) << path;
    }
}

// Offline HEX mode with no .txt file: the status names base + ".txt", the command is marked as
// failed, and no .hex file is created.
TEST(RunFileCommand, MissingTextFileNamesTheFullPathAndCreatesNoImage) {
    app::Command ctx;
    test::TempDir dir;
    ctx.CommandMode = command::Mode::kOffline;
    ctx.ImageKind = command::Image::kHex;
    std::string base = dir.File("absent");
    EXPECT_FALSE(RunFileCommand(ctx, base.c_str()));
    EXPECT_EQ(test::Status(ctx), "Unable to open file " + base + ".txt for input.");
    EXPECT_TRUE(test::Failed(ctx));
    EXPECT_FALSE(std::filesystem::exists(base + ".hex"));
}

TEST(RunFileCommand, UnwritableImageIsReported) {
    app::Command ctx;
    test::TempDir dir;
    test::WriteFile(dir.File("site.txt"), "Controller Type : QTR-5100\n");
    // A folder sitting at the .hex path makes the image impossible to open while the text file is
    // present and readable.
    std::filesystem::create_directory(dir.File("site.hex"));  // a folder cannot be opened as a file
    ctx.CommandMode = command::Mode::kOffline;
    ctx.ImageKind = command::Image::kHex;
    std::string base = dir.File("site");
    EXPECT_FALSE(RunFileCommand(ctx, base.c_str()));
    EXPECT_EQ(test::Status(ctx), "Unable to open file " + base + ".hex for hex output.");
}

// In read mode the text file is the output; a path through folders that do not exist cannot be
// created.
TEST(RunFileCommand, UnwritableTextFileForGetConfig) {
    app::Command ctx;
    test::TempDir dir;
    ctx.CommandMode = command::Mode::kRead;
    std::string base = dir.File("no/such/folder/site");
    EXPECT_FALSE(RunFileCommand(ctx, base.c_str()));
    EXPECT_EQ(test::Status(ctx), "Unable to open file " + base + ".txt for output.");
}

// The device answers a block request with an acknowledgement of another
// service that does not decode: the command fails with the text of its mode,
// never with an empty status.
TEST(NetworkTurn, AnswerThatDoesNotDecodeFailsWithTheTextOfTheMode) {
    // The answering device's address and port in network order, as the fake sockets store them.
    const uint32_t device = bacnet::ParseDottedAddress("127.0.0.12");
    const uint16_t port = bacnet::PortToNetwork(47808);
    const struct Case {
        command::Mode mode;
        const char* status;
    } cases[] = {
        {command::Mode::kRead, "Line 0: Error - Unexpected response to read request from device!\n"},
        {command::Mode::kWrite, "Line 0: Error - Unexpected response to write request from device!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        app::Command ctx;
        bacnet::InstallFakeSockets();
        bacnet::FakeSockets().adapters.push_back(
            {bacnet::ParseDottedAddress("127.0.0.1"), bacnet::ParseDottedAddress("255.0.0.0"), true, true});
        bacnet::ResetDatalink();
        bacnet::ResetTransactions();
        bacnet::ResetHandlerTables();
        RegisterHandlers();
        bacnet::g_stack.datalink.port = port;
        ASSERT_TRUE(bacnet::DatalinkInit("127.0.0.1"));
        config::ResetReader(ctx);
        ctx.CommandMode = c.mode;

        // Opens a transaction under this invoke ID, so the broken answer below matches an
        // outstanding request and is decoded instead of being dropped.
        const uint8_t id = bacnet::NextInvokeId();
        const uint8_t request[] = {0x01, 0x04, 0x00, 0x05, id, 0x12};
        ASSERT_TRUE(bacnet::StartTransaction(id, bacnet::MakeBipAddress(device, port), bacnet::NpduInfo{}, request,
                                             sizeof request));
        // A ReadProperty-ACK cut short after its object identifier.
        const uint8_t npdu[] = {0x01, 0x00, 0x30, id, 0x0C, 0x0C, 0x02, 0x00};
        uint8_t frame[32];
        const size_t n = bacnet::EncodeBvlcNpdu(frame, sizeof frame, bacnet::kBvlcOriginalUnicastNpdu, npdu, sizeof npdu);
        bacnet::FakeQueueDatagram(device, port, frame, n);

        uint64_t second = bacnet::NowMs() / 1000;
        EXPECT_EQ(transfer::NetworkTurn(ctx, id, &second), transfer::TurnResult::kFailed);
        EXPECT_EQ(test::Status(ctx), c.status);
        // Each case tears down the datalink and the fake sockets, so the next case starts from a
        // fresh stack.
        bacnet::DatalinkCleanup();
        bacnet::ResetHandlerTables();
        bacnet::RemoveFakeSockets();
    }
}

}  // namespace
}  // namespace tw::app
