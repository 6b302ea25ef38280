// The device commands' start-up on the in-memory socket layer: a socket
// library that will not start (WSAStartup on Windows) ends the command
// before anything else, with its own text.
#include <gtest/gtest.h>

#include <string>

#include "bacnet/datalink_state.h"
#include "support/fake_socket.h"
#include "cli/cli_options.h"
#include "cli/network_commands.h"

namespace tw::cli {
namespace {

TEST(NetworkCommands, SocketLibraryThatWillNotStartEndsTheCommand) {
    bacnet::InstallFakeSockets();
    bacnet::ResetDatalink();
    bacnet::FakeSockets().fail_startup = true;
    CliOptions o;
    o.command = CliCommand::kFind;
    testing::internal::CaptureStdout();
    int status = RunNetworkCommand(o);
    std::string out = testing::internal::GetCapturedStdout();
    std::erase(out, '\r');  // Windows' text-mode stdout
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Windows sockets initialization failed.\n");
    EXPECT_TRUE(bacnet::FakeSockets().sockets.empty());  // no socket was opened
    bacnet::ResetDatalink();
    bacnet::RemoveFakeSockets();
}

}  // namespace
}  // namespace tw::cli
