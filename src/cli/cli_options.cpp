/*
 * Turns the tool's argument vector into a CliOptions. Options that take values may stand anywhere,
 * as --name=value or --name value, and up to three other words are collected as positionals. The
 * first positional is looked up in the verb table, whose device and file flags fix how many more
 * words must follow and in what order. Any error returns the options with command kNone and the
 * reason in error; --help and --version end parsing at once.
 */
#include "cli/cli_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/device_binding.h"

namespace tw::cli {

const char kUsage[] =
    "Usage:\n"
    "  tarnwick check FILE          check a configuration file\n"
    "  tarnwick hex FILE            make the HEX image of a configuration file\n"
    "  tarnwick find                list the controllers that answer a Who-Is\n"
    "  tarnwick info DEVICE         read a controller's identity, time and date\n"
    "  tarnwick time DEVICE         send this computer's local time to a controller\n"
    "  tarnwick get DEVICE FILE     read a controller's configuration into FILE\n"
    "  tarnwick set DEVICE FILE     write the configuration in FILE into a controller\n"
    "  tarnwick --help | --version\n"
    "\n"
    "FILE: the text before the last \".\" of its file name is the base path; the\n"
    "command reads or writes BASE.txt (and BASE.hex). DEVICE is a device instance\n"
    "number (0 to 4194302); get, set and time first check that the device at its\n"
    "address is that instance.\n"
    "\n"
    "Options:\n"
    "  --address a.b.c.d[:port]     reach DEVICE at this address (no search)\n"
    "  --interface a.b.c.d          own IPv4 address (overrides BACNET_IFACE)\n"
    "  --port N                     UDP port (overrides BACNET_IP_PORT)\n"
    "\n"
    "The status text is the last line of standard output.\n"
    "Exit status: 0 success, 1 the command failed, 2 usage error (also a\n"
    "BACNET_ environment variable out of range).\n";

namespace {

// A command word and the positionals it takes after it; ParseCommandLine uses the two flags both
// to count them and to read them.
struct Verb {
    const char* name;
    CliCommand command;
    bool device;
    bool file;
};

const Verb kVerbs[] = {
    {"check", CliCommand::kCheck, false, true}, {"hex", CliCommand::kHex, false, true},
    {"find", CliCommand::kFind, false, false},  {"info", CliCommand::kInfo, true, false},
    {"time", CliCommand::kTime, true, false},   {"get", CliCommand::kGet, true, true},
    {"set", CliCommand::kSet, true, true},
};

// A UDP port, decimal, 1 to 65535.
bool ValidPort(const std::string& text) {
    // More than five digits can never be a port, and the length limit also keeps strtol well
    // within range.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    long v = strtol(text.c_str(), nullptr, 10);
    return v >= 1 && v <= 65535;
}

bool ParseDevice(const char* text, uint32_t* out) {
    // strtoull alone would accept leading blanks and a sign, and a leading digit rules out both;
    // end must also reach the terminator, so "12x" fails.
    if (text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = strtoull(text, &end, 10);
    // 4194303 is the wildcard: every device answers to it.
    if (errno != 0 || *end != '\0' || v >= 4194303ULL) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// Every usage error passes through here: command becomes kNone, which main reports with exit
// status 2, and the options parsed so far stay in the copy.
CliOptions Usage(CliOptions o, const std::string& why) {
    o.command = CliCommand::kNone;
    o.error = why;
    return o;
}

}  // namespace

CliOptions ParseCommandLine(int argc, const char* const* argv) {
    CliOptions o;
    const char* positional[3] = {};
    int npos = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Matches the current argument against one option name; the value follows "=" or is the
        // next argument, which is then consumed by advancing i. A bare "--port" as the last
        // argument matches neither form, so it falls through and is reported as an unknown option.
        auto value_of = [&](const char* name, std::string* dst) -> bool {
            size_t n = strlen(name);
            if (strncmp(a, name, n) == 0 && a[n] == '=') {
                *dst = a + n + 1;
                return true;
            }
            if (strcmp(a, name) == 0 && i + 1 < argc) {
                *dst = argv[++i];
                return true;
            }
            return false;
        };
        // --help and --version take effect wherever they stand, but an earlier bad argument has
        // already returned, so "--bogus --help" is a usage error.
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            o.command = CliCommand::kHelp;
            return o;
        }
        if (strcmp(a, "--version") == 0) {
            o.command = CliCommand::kVersion;
            return o;
        }
        // A repeated option overwrites its earlier value.
        if (value_of("--address", &o.address) || value_of("--interface", &o.interface) ||
            value_of("--port", &o.port)) {
            continue;
        }
        // Only a double dash marks an option, so a word such as "-x" becomes a positional.
        if (a[0] == '-' && a[1] == '-') return Usage(o, std::string("unknown option ") + a);
        // A fourth positional is refused as soon as it appears, before the verb is known.
        if (npos == 3) return Usage(o, "too many arguments");
        positional[npos++] = a;
    }
    if (npos == 0) return Usage(o, "no command given");
    const Verb* verb = nullptr;
    for (const Verb& v : kVerbs) {
        if (strcmp(positional[0], v.name) == 0) verb = &v;
    }
    if (verb == nullptr) return Usage(o, std::string("unknown command ") + positional[0]);
    // For example get needs 1 + 1 + 1 = 3 positionals (get DEVICE FILE), and find needs only 1.
    int want = 1 + (verb->device ? 1 : 0) + (verb->file ? 1 : 0);
    if (npos != want) return Usage(o, std::string("wrong number of arguments for ") + verb->name);
    int k = 1;
    // k walks the positionals in order, so DEVICE is read before FILE; a verb without a device
    // leaves k at 1 for its file.
    if (verb->device && !ParseDevice(positional[k++], &o.device)) {
        return Usage(o, "DEVICE must be a device instance from 0 to 4194302");
    }
    bacnet::BacAddress parsed;
    // --address and --port are checked for form whenever they are given, even for verbs that do
    // not use them, such as check.
    if (!o.address.empty() && !app::ParseIpAddress(o.address.c_str(), &parsed)) {
        return Usage(o, "--address must be a.b.c.d or a.b.c.d:port (port 1 to 65535)");
    }
    if (!o.port.empty() && !ValidPort(o.port)) return Usage(o, "--port must be a UDP port from 1 to 65535");
    if (verb->file) o.file = positional[k++];
    o.command = verb->command;
    return o;
}

}  // namespace tw::cli
