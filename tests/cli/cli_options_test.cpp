/*
 * Runs argument lists through ParseCommandLine and checks the command, positional arguments and
 * options it fills in. It also checks that every malformed line gives kNone with a nonempty error
 * text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cli/cli_options.h"

namespace tw::cli {
namespace {

CliOptions Parse(std::vector<const char*> args) {
    // ParseCommandLine reads argv-style input, so a program name goes first.
    args.insert(args.begin(), "tarnwick");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, AcceptsEveryCommandWithItsArguments) {
    EXPECT_EQ(Parse({"check", "a.txt"}).command, CliCommand::kCheck);
    EXPECT_EQ(Parse({"hex", "a.txt"}).file, "a.txt");
    EXPECT_EQ(Parse({"find"}).command, CliCommand::kFind);
    CliOptions info = Parse({"info", "1201"});
    EXPECT_EQ(info.command, CliCommand::kInfo);
    EXPECT_EQ(info.device, 1201u);
    CliOptions get = Parse({"get", "35", "site.txt", "--address", "127.0.0.2:47808"});
    EXPECT_EQ(get.command, CliCommand::kGet);
    EXPECT_EQ(get.device, 35u);
    EXPECT_EQ(get.file, "site.txt");
    EXPECT_EQ(get.address, "127.0.0.2:47808");
    // Options may come before the command, in both the --name=value and the --name value forms.
    CliOptions set = Parse({"--interface=127.0.0.5", "--port", "47809", "set", "4194302", "x"});
    EXPECT_EQ(set.command, CliCommand::kSet);
    EXPECT_EQ(set.interface, "127.0.0.5");
    EXPECT_EQ(set.port, "47809");
    EXPECT_EQ(Parse({"--help"}).command, CliCommand::kHelp);
    // --version wins even when it follows a command and its arguments.
    EXPECT_EQ(Parse({"time", "7", "--version"}).command, CliCommand::kVersion);
}

// Among the refusals: device numbers must be decimal, 4194304 is out of range for info, and
// 4194303 is refused for set. A port must be a number from 1 to 65535. An address needs octets no
// greater than 255 and a nonzero port.
TEST(CommandLine, RefusesMalformedLines) {
    const std::vector<std::vector<const char*>> bad = {
        {},
        {"frobnicate"},
        {"check"},
        {"check", "a", "b"},
        {"info"},
        {"info", "12x"},
        {"info", "-1"},
        {"info", "4194304"},
        {"set", "4194303", "x.txt"},  // the wildcard is every device
        {"get", "1", "x", "--address", "127.0.0.2:"},
        {"get", "1", "x", "--address", "127.0.0.2:0"},
        {"get", "1", "x", "--address", "127.0.0.256"},
        {"find", "--port", "abc"},
        {"find", "--port", "0"},
        {"find", "--port", "65536"},
        {"find", "--port=-1"},
        {"get", "1201"},
        {"find", "--bogus"},
        {"--address"},
    };
    for (const auto& args : bad) {
        CliOptions o = Parse(args);
        EXPECT_EQ(o.command, CliCommand::kNone) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(o.error.empty());
    }
}

}  // namespace
}  // namespace tw::cli
