// Command line of the `tarnwick` tool.
#pragma once

#include <cstdint>
#include <string>

namespace tw::cli {

enum class CliCommand { kNone, kHelp, kVersion, kCheck, kHex, kFind, kInfo, kTime, kGet, kSet };

struct CliOptions {
    CliCommand command = CliCommand::kNone;
    uint32_t device = 0;
    std::string file;
    std::string address;    // --address a.b.c.d[:port]
    std::string interface;  // --interface, overrides BACNET_IFACE
    std::string port;       // --port, overrides BACNET_IP_PORT
    std::string error;      // usage error text, empty when the line parsed
};

CliOptions ParseCommandLine(int argc, const char* const* argv);

extern const char kUsage[];

}  // namespace tw::cli
