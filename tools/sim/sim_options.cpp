/*
 * Turns the `tarnwick-sim` command line into a SimOptions. ParseSimOptions resets the options and
 * walks argv word by word through ParseOne, which splits "--x=VALUE" or takes the next word as the
 * value, matches the valueless switches first and then sends each valued option to ParseDevice,
 * ParseSwarmOption or its own inline check. The first refusal writes a one-line reason through
 * Fail into the caller's buffer and stops the walk. Once every word is read, CheckDevices checks
 * the combination: a swarm or a device list, no repeated instance or address. --help ends parsing
 * at once and skips that check.
 */
#include "sim_options.h"

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bacnet/enum_text.h"
#include "bacnet/limits.h"
#include "bacnet/platform_socket.h"
#include "command/command_state.h"
#include "config/controller_models.h"

namespace tw::sim {

// Printed by main for --help or -h. The ranges it states (instances 0 to 4194302, 0 to 200 trend
// logs, 1 to 2000 swarm controllers) are the ones the parser below checks.
const char kSimUsage[] =
    "Usage: tarnwick-sim --device INSTANCE[@ADDRESS] [--device ...] [options]\n"
    "\n"
    "tarnwick-sim plays one or more QTR-5100 family controllers on BACnet/IP,\n"
    "for tests, demonstrations and training. Each simulated controller answers\n"
    "Find Devices (Who-Is), Get Info, Set Time, Set Config and Get Config (the\n"
    "configuration blocks and the trend logs) like a real controller, on an IP\n"
    "address of its own. It keeps everything in memory and forgets it on exit.\n"
    "\n"
    "Run it only on loopback (127.x.x.x) or on a lab network with no plant\n"
    "equipment on it: to the tools it looks like a real controller, and it\n"
    "answers every Who-Is it hears.\n"
    "\n"
    "Devices:\n"
    "  --device INSTANCE[@ADDRESS]\n"
    "                    a controller with this device instance (0 to 4194302) on\n"
    "                    this IPv4 address (default: BACNET_IFACE, else 127.0.0.1).\n"
    "                    Repeat it for more controllers, each on its own address:\n"
    "                      --device 1201@127.0.0.2 --device 1202@127.0.0.3\n"
    "  --model MODEL     QTR-5100, QTR-5100WM, QTR-5100MM, QTR-5100MB or\n"
    "                    QTR-5100SPMM (default: the --config file's model, else\n"
    "                    QTR-5100), e.g. --model QTR-5100MM\n"
    "  --trend-logs N    number of Trend Log objects, 0 to 200 (default: the\n"
    "                    --config file's Trend Logs, else 8), e.g. --trend-logs 120\n"
    "  --name TEXT       object-name of every device (default \"QTR-5100 INSTANCE\"),\n"
    "                    e.g. --name \"Pump house\"\n"
    "  --port N          UDP port (default: BACNET_IP_PORT, else 47808),\n"
    "                    e.g. --port 47809\n"
    "\n"
    "Configuration:\n"
    "  --config FILE     start with the configuration blocks of this text file, as\n"
    "                    Set Config would write them (the trend logs keep their\n"
    "                    defaults), e.g. --config site.txt\n"
    "  --image FILE      then apply the block and trend-log writes of this HEX\n"
    "                    image as they stand (any contents a controller can hold),\n"
    "                    e.g. --image odd.hex\n"
    "  --dump FILE       on exit, and on SIGUSR1, write the stored configuration as\n"
    "                    a HEX image, the format of `tarnwick hex`; with several\n"
    "                    devices each writes FILE with -INSTANCE before the\n"
    "                    extension, e.g. --dump after.hex gives after-1201.hex\n"
    "\n"
    "Faults, for testing the tools:\n"
    "  --silent          answer nothing at all\n"
    "  --silent-after N  answer the first N confirmed requests, then nothing,\n"
    "                    e.g. --silent-after 5\n"
    "  --reject-rpm      reject ReadPropertyMultiple, like a controller without it\n"
    "  --reject-object-list\n"
    "                    answer a read of the whole object-list with Abort\n"
    "                    (segmentation not supported); single entries still work\n"
    "  --error-property P\n"
    "                    answer a read of this Device property with Error\n"
    "                    unknown-property; P is a number or a property name,\n"
    "                    e.g. --error-property vendor-name\n"
    "  --write-result N  answer every configuration block write with result code\n"
    "                    N (7 is \"Incorrect Model Type\"), e.g. --write-result 7\n"
    "  --no-local-date   answer a read of local-date with Error unknown-property\n"
    "  --block-fault KIND\n"
    "                    answer every configuration block read and write with\n"
    "                    KIND instead of its ACK, storing nothing: error (Error\n"
    "                    service-request-denied), reject (Reject\n"
    "                    unrecognized-service) or abort (Abort\n"
    "                    segmentation-not-supported), e.g. --block-fault reject\n"
    "\n"
    "Swarm (many light controllers in one process, for searches at scale):\n"
    "  --swarm N         N controllers (1 to 2000) that answer Who-Is with I-Am\n"
    "                    and nothing else; instead of --device, e.g. --swarm 250\n"
    "  --first INSTANCE@ADDRESS\n"
    "                    the first controller (default 10001@127.0.1.1); the\n"
    "                    others follow with the next instances and addresses\n"
    "                    (x.y.z.0 and x.y.z.255 skipped), e.g. --first 20001@127.0.2.1\n"
    "  --answer-spread MS\n"
    "                    answers to a Who-Is spread evenly over MS milliseconds\n"
    "                    (default 0: all at once), e.g. --answer-spread 1500\n"
    "  --background N    N other broadcasts a second (a Who-Is for an instance\n"
    "                    no one has), as on a busy site, e.g. --background 20\n"
    "  --ignore-who-is N each controller lets the first N Who-Is go unanswered,\n"
    "                    e.g. --ignore-who-is 1 answers only a search's second\n"
    "\n"
    "  --help            this text\n"
    "\n"
    "Each device prints \"sim: device INSTANCE (MODEL) on ADDRESS:PORT ready\" once\n"
    "it listens, then one line per request. Stop it with Ctrl+C (or SIGTERM).\n"
    "Exit status: 0 stopped, 1 a device could not start, 2 usage error.\n"
    "\n"
    "Example:\n"
    "  tarnwick-sim --device 1201@127.0.0.2 --model QTR-5100MM &\n"
    "  BACNET_IFACE=127.0.0.1 tarnwick info 1201\n";

namespace {

// The highest device instance accepted, one below the wildcard; the refusal messages name it as
// 4194302.
constexpr uint32_t kMaxInstance = bacnet::kWildcardInstance - 1;

// A cursor over argv: `next` is the index of the next unread word, starting at 1 to pass the
// program name, and TakeValue advances it when an option consumes the following word.
struct Parser {
    int argc;
    const char* const* argv;
    int next;
    char* error;
    size_t error_cap;
};

// Always false, so callers can write `return Fail(...)`. `fmt` carries exactly one %s, filled with
// `detail`; snprintf truncates the reason to error_cap.
bool Fail(Parser* p, const char* fmt, const char* detail) {
    snprintf(p->error, p->error_cap, fmt, detail);
    return false;
}

// Whole text as a decimal number up to `max`.
bool ParseUnsigned(const char* text, uint64_t max, uint64_t* out) {
    // A leading digit is required because strtoull would otherwise accept leading spaces, a '+' or
    // a '-', and "-1" would wrap to a huge value. Null and empty text are refused here too.
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = strtoull(text, &end, 10);
    // errno catches values too large for unsigned long long, `*end` must be the terminator so
    // "12x" fails, and the max check refuses, for example, "4194303" as an instance.
    if (errno != 0 || end == text || *end != '\0' || v > max) return false;
    *out = v;
    return true;
}

// Copies the text with its terminator only when it fits: cap - 1 characters fit, cap characters
// are refused and `out` is left untouched.
bool CopyText(char* out, size_t cap, const char* text) {
    size_t n = strlen(text);
    if (n >= cap) return false;
    memcpy(out, text, n + 1);
    return true;
}

// A dotted IPv4 address that names one host.
bool ValidAddress(const char* text) {
    uint32_t a = bacnet::ParseDottedAddress(text);
    return a != 0xFFFFFFFFu && a != 0;
}

bool ParseDevice(Parser* p, const char* value, SimOptions* out) {
    // Checked before the devices array is touched, so the 33rd --device is refused without writing
    // past the array.
    if (out->device_count >= kMaxDevices) return Fail(p, "at most 32 devices, one more given: %s", value);
    char instance_text[16] = {};
    const char* at = strchr(value, '@');
    size_t n = at == nullptr ? strlen(value) : static_cast<size_t>(at - value);
    if (n == 0 || n >= sizeof instance_text) return Fail(p, "--device needs INSTANCE[@ADDRESS], not '%s'", value);
    memcpy(instance_text, value, n);
    uint64_t instance = 0;
    if (!ParseUnsigned(instance_text, kMaxInstance, &instance)) {
        return Fail(p, "--device instance must be a number from 0 to 4194302, not '%s'", value);
    }
    // The slot is written before device_count grows; if the address is refused, the count is not
    // advanced, so the half-filled slot is never counted.
    DeviceSpec& d = out->devices[out->device_count];
    d.instance = static_cast<uint32_t>(instance);
    // With no '@', BACNET_IFACE is used, else loopback; "1201@" has an empty address and falls
    // back the same way.
    const char* address = at != nullptr ? at + 1 : getenv("BACNET_IFACE");
    if (address == nullptr || *address == '\0') address = "127.0.0.1";
    // The length is checked against the 16-byte field before parsing; the message names the
    // address actually tried, which may come from the environment.
    if (strlen(address) >= sizeof d.address || !ValidAddress(address)) {
        return Fail(p, "--device address must be a dotted IPv4 address, not '%s'", address);
    }
    // Cannot fail here, because the length was checked just above.
    CopyText(d.address, sizeof d.address, address);
    ++out->device_count;
    return true;
}

bool ParseSwarmOption(Parser* p, const char* name, const char* value, SwarmOptions* out) {
    uint64_t number = 0;
    if (strcmp(name, "--first") == 0) {
        char instance_text[16] = {};
        const char* at = strchr(value, '@');
        // Unlike --device, --first needs the '@': without one n is 0, and the short-circuit
        // refuses before `at + 1` is ever used.
        size_t n = at == nullptr ? 0 : static_cast<size_t>(at - value);
        if (n == 0 || n >= sizeof instance_text || !ValidAddress(at + 1) || strlen(at + 1) >= sizeof out->first_address) {
            return Fail(p, "--first needs INSTANCE@ADDRESS, not '%s'", value);
        }
        memcpy(instance_text, value, n);
        if (!ParseUnsigned(instance_text, kMaxInstance, &number)) {
            return Fail(p, "--first instance must be a number from 0 to 4194302, not '%s'", value);
        }
        // Whether the last swarm instance stays in range is checked later, in CheckDevices, once
        // the count is known.
        out->first_instance = static_cast<uint32_t>(number);
        CopyText(out->first_address, sizeof out->first_address, at + 1);
        return true;
    }
    // One row per numeric swarm option: its accepted range, the field it sets and its refusal
    // text.
    const struct {
        const char* name;
        uint64_t min;
        uint64_t max;
        uint32_t* field;
        const char* refusal;
    } numbers[] = {
        {"--swarm", 1, kMaxSwarm, &out->count, "--swarm must be a number of controllers from 1 to 2000, not '%s'"},
        {"--answer-spread", 0, kMaxAnswerSpreadMs, &out->answer_spread_ms,
         "--answer-spread must be a number of milliseconds from 0 to 60000, not '%s'"},
        {"--background", 0, kMaxBackgroundRate, &out->background_rate,
         "--background must be a number of broadcasts a second from 0 to 10000, not '%s'"},
        {"--ignore-who-is", 0, 1000, &out->ignore_who_is, "--ignore-who-is must be a number from 0 to 1000, not '%s'"},
    };
    for (const auto& option : numbers) {
        if (strcmp(name, option.name) != 0) continue;
        // The minimum is checked after parsing: "--swarm 2001" fails the max, and "--swarm 0"
        // parses but fails the minimum of 1, both with the row's message.
        if (!ParseUnsigned(value, option.max, &number) || number < option.min) return Fail(p, option.refusal, value);
        *option.field = static_cast<uint32_t>(number);
        return true;
    }
    // Reached only for a name ParseOne forwards but no row names.
    return Fail(p, "unknown option '%s'", name);
}

// Option name and value: "--x VALUE" or "--x=VALUE". Null value when the
// option is the last word.
const char* TakeValue(Parser* p, const char* eq) {
    // "--x=" gives an empty string, not null; --name and the file options refuse it, and
    // ParseUnsigned refuses it for numbers.
    if (eq != nullptr) return eq + 1;
    if (p->next >= p->argc) return nullptr;
    // The next word is taken whatever it looks like: "--name --silent" sets the name to
    // "--silent".
    return p->argv[p->next++];
}

bool ParseProperty(const char* text, uint32_t* out) {
    uint64_t v = 0;
    // A number is tried first; only text that is not a number up to 4194303 is looked up as a
    // property name.
    if (ParseUnsigned(text, 4194303, &v)) {
        *out = static_cast<uint32_t>(v);
        return true;
    }
    return bacnet::EnumValue(bacnet::kPropertyNames, text, out);
}

bool ParseOne(Parser* p, const char* arg, SimOptions* out) {
    // Option names of 32 characters or more cannot match any known name, so they are refused at
    // once with the whole word in the message.
    char name[32] = {};
    const char* eq = strchr(arg, '=');
    // The name ends at the first '=', so "--name=a=b" gives the value "a=b".
    size_t n = eq == nullptr ? strlen(arg) : static_cast<size_t>(eq - arg);
    if (n >= sizeof name) return Fail(p, "unknown option '%s'", arg);
    memcpy(name, arg, n);

    // Switches without a value.
    struct Switch {
        const char* name;
        bool* flag;
    };
    // -h is the only short form. Giving any switch a value, as in "--silent=1", is refused below.
    const Switch switches[] = {
        {"--help", &out->help},
        {"-h", &out->help},
        {"--silent", &out->faults.silent},
        {"--reject-rpm", &out->faults.reject_rpm},
        {"--reject-object-list", &out->faults.reject_object_list},
        {"--no-local-date", &out->faults.no_local_date},
    };
    for (const Switch& s : switches) {
        if (strcmp(name, s.name) != 0) continue;
        if (eq != nullptr) return Fail(p, "%s takes no value", s.name);
        *s.flag = true;
        return true;
    }

    // The name is checked against this list before TakeValue, so a misspelt option never consumes
    // the word after it.
    static const char* const kWithValue[] = {"--device",     "--model",         "--trend-logs",  "--name",
                                             "--port",       "--config",        "--dump",        "--image",
                                             "--silent-after", "--error-property", "--write-result", "--block-fault",
                                             "--swarm",      "--first",         "--answer-spread", "--background",
                                             "--ignore-who-is"};
    bool known = false;
    for (const char* k : kWithValue) known = known || strcmp(name, k) == 0;
    if (!known) return Fail(p, "unknown option '%s'", arg);
    const char* value = TakeValue(p, eq);
    // Null only when the option was the last word; "--x=" instead gives an empty value.
    if (value == nullptr) return Fail(p, "%s needs a value", name);

    uint64_t number = 0;
    // Each --device appends one more device, while every other option overwrites its field, so the
    // last occurrence wins.
    if (strcmp(name, "--device") == 0) return ParseDevice(p, value, out);
    if (strcmp(name, "--model") == 0) {
        // An unknown name gives kNone, which is also the "not given" value, so the refusal must
        // follow here.
        out->model = ModelFromName(value);
        if (out->model == command::kNone) {
            return Fail(p, "--model must be QTR-5100, QTR-5100WM, QTR-5100MM, QTR-5100MB or QTR-5100SPMM, not '%s'",
                        value);
        }
        return true;
    }
    if (strcmp(name, "--trend-logs") == 0) {
        if (!ParseUnsigned(value, kMaxTrendLogs, &number)) {
            return Fail(p, "--trend-logs must be a number from 0 to 200, not '%s'", value);
        }
        // Stored as int64_t so that -1 keeps meaning "not given".
        out->trend_logs = static_cast<int64_t>(number);
        return true;
    }
    if (strcmp(name, "--name") == 0) {
        // Refuses an empty name and any name of kNameCap or more characters, so 1 to 127
        // characters are accepted.
        if (*value == '\0' || !CopyText(out->name, sizeof out->name, value)) {
            return Fail(p, "--name must have 1 to 127 characters: '%s'", value);
        }
        out->name_set = true;
        return true;
    }
    if (strcmp(name, "--port") == 0) {
        // 0 is refused because port 0 means "not given" in SimOptions.
        if (!ParseUnsigned(value, 65535, &number) || number == 0) {
            return Fail(p, "--port must be a number from 1 to 65535, not '%s'", value);
        }
        out->port = static_cast<uint16_t>(number);
        return true;
    }
    if (strcmp(name, "--config") == 0 || strcmp(name, "--dump") == 0 || strcmp(name, "--image") == 0) {
        // --config selects config_path, and both --dump and --image first select dump_path; the
        // next line redirects --image to image_path.
        char* target = strcmp(name, "--config") == 0 ? out->config_path : out->dump_path;
        if (strcmp(name, "--image") == 0) target = out->image_path;
        // Each path buffer holds kPathCap bytes, so at most 4095 characters are accepted.
        if (*value == '\0' || !CopyText(target, kPathCap, value)) {
            return Fail(p, "file name too long or empty: '%s'", value);
        }
        return true;
    }
    if (strcmp(name, "--silent-after") == 0) {
        // The cap of 0xFFFFFFFF keeps the value in range of the int64_t field, where -1 stays
        // meaning "never silent".
        if (!ParseUnsigned(value, 0xFFFFFFFFu, &number)) {
            return Fail(p, "--silent-after needs a number of requests, not '%s'", value);
        }
        out->faults.silent_after = static_cast<int64_t>(number);
        return true;
    }
    if (strcmp(name, "--error-property") == 0) {
        if (!ParseProperty(value, &out->faults.error_property)) {
            return Fail(p, "--error-property needs a property number or name (e.g. vendor-name), not '%s'", value);
        }
        // A separate flag is needed because property 0 is a valid number to fault.
        out->faults.error_property_set = true;
        return true;
    }
    // Every swarm option, --first included, is handled by ParseSwarmOption.
    if (strcmp(name, "--swarm") == 0 || strcmp(name, "--first") == 0 || strcmp(name, "--answer-spread") == 0 ||
        strcmp(name, "--background") == 0 || strcmp(name, "--ignore-who-is") == 0) {
        return ParseSwarmOption(p, name, value, &out->swarm);
    }
    if (strcmp(name, "--block-fault") == 0) {
        static const struct {
            const char* name;
            BlockFault fault;
        } kKinds[] = {{"error", BlockFault::kError}, {"reject", BlockFault::kReject}, {"abort", BlockFault::kAbort}};
        for (const auto& k : kKinds) {
            // Compared without regard to case, so "Reject" and "ABORT" are accepted.
            if (strcasecmp(value, k.name) == 0) {
                out->faults.block_fault = k.fault;
                return true;
            }
        }
        return Fail(p, "--block-fault must be error, reject or abort, not '%s'", value);
    }
    // --write-result
    if (!ParseUnsigned(value, 0xFFFFFFFFu, &number)) {
        return Fail(p, "--write-result needs a result code (0 to 4294967295), not '%s'", value);
    }
    out->faults.write_result = static_cast<uint32_t>(number);
    // A separate flag is needed because 0, the accepted result, is also a code a test can force.
    out->faults.write_result_set = true;
    return true;
}

bool CheckDevices(Parser* p, const SimOptions& o) {
    // With --swarm the device list must stay empty; the pairwise checks below are then skipped.
    if (o.swarm.count != 0) {
        if (o.device_count != 0) return Fail(p, "%s", "--swarm plays its own controllers: give no --device");
        // The last instance is first + count - 1: --first 10001 with --swarm 250 gives 10250. With
        // first at most 4194302 and count at most 2000, the sum cannot overflow uint32_t.
        uint32_t last = o.swarm.first_instance + (o.swarm.count - 1);
        if (last > kMaxInstance) return Fail(p, "%s", "--swarm reaches past device instance 4194302");
        return true;
    }
    if (o.device_count == 0) return Fail(p, "%s", "no --device given");
    // Each device is compared with every earlier one, so each pair is checked once. Addresses are
    // compared as text.
    for (size_t i = 0; i < o.device_count; ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (o.devices[i].instance == o.devices[j].instance) {
                char text[16];
                // Formatted to text because Fail fills only a string detail.
                snprintf(text, sizeof text, "%u", o.devices[i].instance);
                return Fail(p, "device instance %s given twice", text);
            }
            if (strcmp(o.devices[i].address, o.devices[j].address) == 0) {
                return Fail(p, "two devices on address %s: give each its own address", o.devices[i].address);
            }
        }
    }
    return true;
}

}  // namespace

bool ParseSimOptions(int argc, const char* const* argv, SimOptions* out, char* error, size_t error_cap) {
    *out = SimOptions{};
    // The buffer is left empty when parsing succeeds.
    if (error_cap > 0) error[0] = '\0';
    Parser p{argc, argv, 1, error, error_cap};
    while (p.next < argc) {
        const char* arg = argv[p.next++];
        // A null entry ends the walk early if argc counts more words than argv holds.
        if (arg == nullptr) break;
        // Any word not starting with '-' is refused; a lone "-" passes this test and is then
        // refused by ParseOne as an unknown option.
        if (strncmp(arg, "-", 1) != 0) return Fail(&p, "unexpected argument '%s'", arg);
        if (!ParseOne(&p, arg, out)) return false;
        // --help returns at once: later words are never read and CheckDevices is skipped, so
        // `--help` works without any --device. A bad option before it still fails.
        if (out->help) return true;
    }
    return CheckDevices(&p, *out);
}

// Passes the code straight to config::ControllerModelName.
const char* ModelName(command::ControllerModel model) { return config::ControllerModelName(model); }

command::ControllerModel ModelFromName(const char* name) {
    const config::ControllerModelInfo* m = config::FindControllerModelByName(name);
    // A name with no entry in the model table gives kNone.
    return m != nullptr ? m->code : command::kNone;
}

}  // namespace tw::sim
