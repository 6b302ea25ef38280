// The device commands of the `tarnwick` tool (find, info, time), how it
// reaches a device, and its own Device object: the tool against
// `tarnwick-sim` (and against this test's own node), separate processes on
// real sockets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bacnet/apdu_dispatch.h"
#include "bacnet/bvlc.h"
#include "bacnet/client_services.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/handler_tables.h"
#include "bacnet/limits.h"
#include "bacnet/local_device.h"
#include "bacnet/npdu.h"
#include "bacnet/platform_socket.h"
#include "bacnet/read_access.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"
#include "bacnet/transactions.h"
#include "support/cli_e2e_fixture.h"

namespace tw {
namespace {

// Loopback addresses and a port of its own, different from the lanes of the config, faults and
// faithful tests, so each suite's simulator and tool stay on separate sockets.
constexpr test::NetworkLane kLane = {"127.0.31.1", {"127.0.31.2", "127.0.31.3"}, "127.0.31.9", 47841};

// The identity the simulator gives its Device object.
constexpr const char* kSimVendor = "Tarnwick (simulated controller)";
constexpr const char* kSimFirmware = "SIM 1.30";
constexpr const char* kSimApplication = "tarnwick-sim 1.30";

// A short transaction for the cases that wait for a silent device.
const test::Env kShortTimeout = {{"BACNET_APDU_TIMEOUT", "1000"}, {"BACNET_APDU_RETRIES", "0"}};

// Sets only the lane. The simulator and tool helpers (StartSim, Cli, SimDevice, SimAddress) come
// from CliE2eTest.
class CliDeviceTest : public test::CliE2eTest {
protected:
    CliDeviceTest() : CliE2eTest(kLane) {}
};

// Formats `t` in this host's local time zone. The formats used here give 8 characters ("HH:MM:SS")
// or 10 ("dd/mm/YYYY"), well inside the 32-byte buffer.
std::string LocalText(time_t t, const char* format) {
    tm local{};
    localtime_r(&t, &local);
    char text[32];
    strftime(text, sizeof text, format, &local);
    return text;
}

// Seconds since midnight of an exact "HH:MM:SS", or -1 for anything else. Example: "13:05:09"
// gives 13*3600 + 5*60 + 9 = 47109.
int SecondOfDay(const std::string& hh_mm_ss) {
    int h = -1;
    int m = -1;
    int s = -1;
    char tail = 0;
    // A trailing character makes sscanf return 4, and the size check rejects short forms such as
    // "1:2:3", which %2d would accept.
    if (sscanf(hh_mm_ss.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3 || hh_mm_ss.size() != 8) return -1;
    return h * 3600 + m * 60 + s;
}

// ---- Get Info ----

TEST_F(CliDeviceTest, GetInfoPrintsTheSevenLinesOfTheDevice) {
    StartSim({"--device", SimDevice(1201), "--model", "QTR-5100MM", "--name", "Pump house"}, {1201});
    // `before` and `after` bracket the tool's whole run, so the clock and date it reports must
    // fall inside that window.
    const time_t before = time(nullptr);
    test::CliResult r = Cli({"info", "1201"});
    const time_t after = time(nullptr);
    ASSERT_EQ(r.status, 0) << TW_CLI_DUMP(r);
    std::vector<std::string> lines = r.Lines();
    // Seven device lines plus the status line.
    ASSERT_EQ(lines.size(), 8u) << TW_CLI_DUMP(r);
    EXPECT_EQ(lines[0], "Name: Pump house");
    EXPECT_EQ(lines[1], std::string("Vendor NAme: ") + kSimVendor);
    EXPECT_EQ(lines[2], "Model Name: QTR-5100MM");
    EXPECT_EQ(lines[3], std::string("Firmware Revision: ") + kSimFirmware);
    EXPECT_EQ(lines[4], std::string("App Version: ") + kSimApplication);
    // The controller's clock is this host's local clock.
    ASSERT_EQ(lines[5].rfind("Time: ", 0), 0u) << lines[5];
    // substr(6) drops "Time: ".
    const int shown = SecondOfDay(lines[5].substr(6));
    ASSERT_GE(shown, 0) << lines[5];
    const int from = SecondOfDay(LocalText(before, "%H:%M:%S"));
    // The span is the run's length plus 2 s of slack.
    const int span = static_cast<int>(after - before) + 2;
    // The modulo handles midnight. With from = 86399 (23:59:59) and shown = 1 (00:00:01), (1 -
    // 86399 + 86400) % 86400 = 2, which is within span. A shown time earlier than `from` wraps to
    // a large value and fails.
    EXPECT_LE((shown - from + 86400) % 86400, span) << lines[5] << " at " << LocalText(before, "%H:%M:%S");
    // The run may cross midnight, so the date at either end is accepted.
    const std::string date = lines[6];
    EXPECT_TRUE(date == "Date: " + LocalText(before, "%d/%m/%Y") || date == "Date: " + LocalText(after, "%d/%m/%Y"))
        << date;
    EXPECT_EQ(lines[7], "Device read ok");
}

// One Get Info fault: the simulator switches that cause it, and how many info lines are printed
// before the failure status.
struct InfoFailure {
    const char* name;
    std::vector<std::string> sim_switches;
    size_t lines_before;  // Device Info lines shown before the failure
    const char* status;
};

TEST_F(CliDeviceTest, GetInfoStopsAtTheFirstPropertyThatCannotBeRead) {
    // A silent device prints nothing before the status. A refused vendor-name leaves only the Name
    // line. A missing local-date leaves Name through Time, which is six lines.
    const InfoFailure cases[] = {
        {"silent device", {"--silent"}, 0, "Error reading Device Name"},
        {"vendor-name refused", {"--error-property", "vendor-name"}, 1, "Error reading Vendor Name"},
        {"no local-date", {"--no-local-date"}, 6, "Error reading Date"},
    };
    for (const InfoFailure& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--device", SimDevice(1201), "--name", "Pump house"};
        args.insert(args.end(), c.sim_switches.begin(), c.sim_switches.end());
        // Each case starts its own simulator, and StopSim at the end of the loop frees the lane
        // for the next case.
        StartSim(args, {1201});
        // A silent device answers no Who-Is either.
        test::CliResult r = Cli({"info", "1201", "--address", SimAddress()}, kShortTimeout);
        EXPECT_EQ(r.status, 1) << TW_CLI_DUMP(r);
        std::vector<std::string> lines = r.Lines();
        // The status comes after the lines shown, so it is the last line.
        ASSERT_EQ(lines.size(), c.lines_before + 1) << TW_CLI_DUMP(r);
        EXPECT_EQ(lines.back(), c.status);
        if (c.lines_before > 0) {
            EXPECT_EQ(lines[0], "Name: Pump house");
        }
        // For the Date failure, the line just before it must be the Time line.
        if (c.lines_before == 6) {
            EXPECT_EQ(lines[5].rfind("Time: ", 0), 0u) << lines[5];
        }
        ASSERT_EQ(StopSim(), 0) << sim_.Output();
    }
}

// ---- Set Time ----

TEST_F(CliDeviceTest, SetTimeSendsTheLocalDateAndTime) {
    StartSim({"--device", SimDevice(1201)}, {1201});
    const time_t before = time(nullptr);
    test::CliResult r = Cli({"time", "1201"});
    const time_t after = time(nullptr);
    EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.Lines(), std::vector<std::string>{"Time sent to device 1201"}) << TW_CLI_DUMP(r);

    const std::string logged = "1201: TimeSynchronization ";
    // The simulator logs the TimeSynchronization it received. The fields are parsed from the text
    // after the first such prefix.
    ASSERT_TRUE(sim_.WaitFor(logged, 3000)) << sim_.Output();
    const std::string log = sim_.Output();
    const std::string line = log.substr(log.find(logged) + logged.size());
    int year = 0, month = 0, day = 0, weekday = 0, hour = 0, minute = 0, second = 0, hundredths = -1;
    ASSERT_EQ(sscanf(line.c_str(), "%d-%d-%d weekday %d %d:%d:%d.%d", &year, &month, &day, &weekday, &hour, &minute,
                     &second, &hundredths),
              8)
        << line;
    // The tool sends whole seconds, so the hundredths are 0.
    EXPECT_EQ(hundredths, 0);
    tm sent{};
    sent.tm_year = year - 1900;
    sent.tm_mon = month - 1;
    sent.tm_mday = day;
    sent.tm_hour = hour;
    sent.tm_min = minute;
    sent.tm_sec = second;
    // tm_isdst -1 lets mktime decide on daylight saving. mktime also fills in tm_wday, which is
    // used below.
    sent.tm_isdst = -1;
    const time_t t = mktime(&sent);
    // The sent time is truncated to whole seconds, so one second of slack is allowed on each side.
    EXPECT_GE(t, before - 1) << line;
    EXPECT_LE(t, after + 1) << line;
    // tm_wday is 0 for Sunday and 1 to 6 for Monday to Saturday, so only Sunday is remapped, to 7.
    EXPECT_EQ(weekday, sent.tm_wday == 0 ? 7 : sent.tm_wday) << "1 is Monday, 7 is Sunday: " << line;
}

// ---- Find Devices ----

TEST_F(CliDeviceTest, FindListsEveryDeviceOnceSortedAsText) {
    // Two devices at the simulator's first and second addresses.
    StartSim({"--device", SimDevice(35, 0), "--device", SimDevice(1201, 1)}, {35, 1201});
    test::CliResult r = Cli({"find"});
    EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
    // The list is sorted as text, not as numbers: "1201" comes before "35" because '1' < '3'.
    const std::vector<std::string> want = {"1201\t" + SimAddress(1), "35\t" + SimAddress(0), "Found 2 device(s)"};
    EXPECT_EQ(r.Lines(), want) << TW_CLI_DUMP(r);
    // Both Who-Is of the search were heard and answered.
    EXPECT_EQ(test::CountOf(sim_.Output(), "1201: Who-Is\n"), 2u) << sim_.Output();
}

// No simulator is started, so nothing on the lane answers. The search still succeeds with a count
// of 0.
TEST_F(CliDeviceTest, FindWithNoDeviceFindsNone) {
    test::CliResult r = Cli({"find"});
    EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.Lines(), std::vector<std::string>{"Found 0 device(s)"}) << TW_CLI_DUMP(r);
}

// ---- How DEVICE is reached ----

TEST_F(CliDeviceTest, DeviceIsReachedThroughTheAddressCacheFile) {
    StartSim({"--device", SimDevice(1201)}, {1201});
    // A cache entry for 1201 at the simulator's address, so the tool contacts it without
    // searching. That is why the simulator's log must show no Who-Is.
    test::WriteFile(File("address_cache"),
                    "; device  MAC  network  remote  max-APDU\n1201 " + SimAddress() + " 0 0 1476\n");
    test::CliResult r = Cli({"info", "1201"});
    EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.LastLine(), "Device read ok") << TW_CLI_DUMP(r);
    EXPECT_EQ(sim_.Output().find("Who-Is"), std::string::npos) << "a cached device is not searched for\n"
                                                               << sim_.Output();
}

TEST_F(CliDeviceTest, DeviceIsReachedAtTheAddressGiven) {
    StartSim({"--device", SimDevice(1201)}, {1201});
    // --address gives the location directly, so again no Who-Is appears in the log.
    test::CliResult r = Cli({"info", "1201", "--address", SimAddress()});
    EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.LastLine(), "Device read ok") << TW_CLI_DUMP(r);
    EXPECT_EQ(sim_.Output().find("Who-Is"), std::string::npos) << sim_.Output();
}

TEST_F(CliDeviceTest, DeviceIsFoundByARangedWhoIs) {
    StartSim({"--device", SimDevice(35, 0), "--device", SimDevice(1201, 1)}, {35, 1201});
    test::CliResult r = Cli({"info", "1201"});
    EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
    // Without --name, this is the name of device 1201, so the answer came from 1201 and not from
    // 35.
    EXPECT_EQ(r.Lines().front(), "Name: QTR-5100 1201") << TW_CLI_DUMP(r);
    EXPECT_EQ(r.LastLine(), "Device read ok") << TW_CLI_DUMP(r);
    const std::string log = sim_.Output();
    EXPECT_NE(log.find("1201: Who-Is 1201-1201\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("35: Who-Is"), std::string::npos) << "device 35 is outside the range\n" << log;
}

TEST_F(CliDeviceTest, UnknownDeviceIsNotFound) {
    StartSim({"--device", SimDevice(1201)}, {1201});
    // The search waits 3 s; the limit leaves room for a slow start only.
    test::CliResult r = Cli({"get", "999", "x.txt"}, {}, 8000);
    EXPECT_EQ(r.status, 1) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.Lines(), std::vector<std::string>{"Error: Device 999 not found"}) << TW_CLI_DUMP(r);
    // Nothing may be written to x.txt when the device is not found.
    EXPECT_TRUE(test::ReadFile(File("x.txt")).empty()) << "nothing is retrieved from a device not found";
}

// ---- The tool's own Device object ----

// What this test's own node hears.
struct Heard {
    // Set only by OnReadPropertyAck. AskName resets it before each ask.
    bool answered = false;
    uint8_t invoke_id = 0;
    std::vector<uint8_t> data;  // service data of the ReadProperty-ACK
};
// Global because ProcessReceivedPdu is called with a null context, so the ack handler can reach
// results only through this variable.
Heard heard;

// Installed in the ReadProperty complex-ack slot by SetUp. It keeps the invoke id and a copy of
// the service data for the test to decode.
void OnReadPropertyAck(void*, const uint8_t* data, size_t len, const bacnet::BacAddress&,
                       const bacnet::ComplexAckHeader& h) {
    heard.answered = true;
    heard.invoke_id = h.invoke_id;
    heard.data.assign(data, data + len);
}

class CliOwnDeviceTest : public CliDeviceTest {
protected:
    // Turns this test process into a BACnet node on lane_.peer. The global stack state is reset
    // first so nothing carries over from earlier tests in the binary.
    void SetUp() override {
        CliDeviceTest::SetUp();
        // If the base skipped or failed, node_up_ stays false and TearDown leaves the stack alone.
        if (IsSkipped() || HasFatalFailure()) return;
        bacnet::SetSocketOps(nullptr);
        bacnet::ResetDatalink();
        bacnet::ResetHandlerTables();
        bacnet::g_stack.handlers.AckHandlerTable[bacnet::kServiceReadProperty].complex = OnReadPropertyAck;
        heard = Heard{};
        // The port is stored through PortToNetwork before DatalinkInit opens the node's socket.
        bacnet::g_stack.datalink.port = bacnet::PortToNetwork(lane_.port);
        ASSERT_TRUE(bacnet::DatalinkInit(lane_.peer)) << "no UDP socket on " << lane_.peer;
        node_up_ = true;
    }

    // Closes the socket and resets each piece of global stack state SetUp or the asks touched, so
    // later tests start clean.
    void TearDown() override {
        if (node_up_) {
            bacnet::DatalinkCleanup();
            bacnet::ResetDatalink();
            bacnet::ResetHandlerTables();
            bacnet::ResetTransactions();
            bacnet::ResetStackSettings();
        }
        CliDeviceTest::TearDown();
    }

    // Sends ReadProperty object-name of Device `instance` to the tool.
    bool SendReadName(uint32_t instance, uint8_t invoke_id) {
        uint8_t apdu[64];
        // Object type 8 is Device and property 77 is object-name.
        size_t len = bacnet::EncodeReadPropertyRequest(apdu, sizeof apdu, invoke_id, 8, instance, 77,
                                                       bacnet::kNoArrayIndex);
        bacnet::BacAddress dest;
        uint32_t ip = bacnet::ParseDottedAddress(lane_.tool);
        uint16_t port = bacnet::PortToNetwork(lane_.port);
        // A 6-byte BACnet/IP MAC: the tool's IPv4 address followed by the lane port.
        dest.mac_len = 6;
        memcpy(dest.mac, &ip, 4);
        memcpy(dest.mac + 4, &port, 2);
        bacnet::NpduInfo info;
        // ReadProperty is a confirmed service, so a reply is expected.
        info.data_expecting_reply = true;
        uint8_t pdu[bacnet::kMaxPdu];
        size_t n = bacnet::EncodeNpdu(pdu, sizeof pdu, &dest, nullptr, info);
        // Fails if either encoding failed or if the APDU does not fit after the NPDU header.
        if (len == 0 || n == 0 || len > sizeof pdu - n) return false;
        memcpy(pdu + n, apdu, len);
        // The stack takes a reply only for a request it knows was sent there.
        bacnet::g_stack.settings.FirstInvokeId = invoke_id;
        // Clearing earlier transactions makes NextInvokeId hand out exactly FirstInvokeId. For
        // example, invoke_id 2 is set, reset, and returned as 2, and then StartTransaction records
        // it.
        bacnet::ResetTransactions();
        if (bacnet::NextInvokeId() != invoke_id ||
            !bacnet::StartTransaction(invoke_id, dest, info, pdu, n + len)) {
            return false;
        }
        // Succeeds only if the datalink actually sent bytes.
        return bacnet::DatalinkSend(dest, pdu, n + len) > 0;
    }

    // Asks until the tool answers (it needs a moment to start) or ends.
    bool AskName(test::CliProcess& tool, uint32_t instance, uint8_t invoke_id) {
        // Cleared so that an answer from an earlier ask is not mistaken for this one.
        heard = Heard{};
        static uint8_t buffer[bacnet::kMaxMpdu];
        // Up to 40 sends, each followed by two receive waits of 50. It gives up early once the
        // tool's process has ended.
        for (int attempt = 0; attempt < 40 && tool.Running(); ++attempt) {
            if (!SendReadName(instance, invoke_id)) return false;
            for (int wait = 0; wait < 2; ++wait) {
                bacnet::BacAddress source;
                uint16_t n = bacnet::DatalinkReceive(&source, buffer, 50);
                // ProcessReceivedPdu routes a ReadProperty-ACK to OnReadPropertyAck. Only an
                // answer carrying this ask's invoke id counts.
                if (n > 0) bacnet::ProcessReceivedPdu(nullptr, source, buffer, n);
                if (heard.answered && heard.invoke_id == invoke_id) return true;
            }
        }
        return false;
    }

    bool node_up_ = false;
};

TEST_F(CliOwnDeviceTest, ToolAnswersReadPropertyOfItsOwnDeviceWhileItRuns) {
    test::CliProcess tool;
    // "find" keeps the tool running while it searches, and no simulator is started, so it ends
    // with "Found 0 device(s)".
    ASSERT_TRUE(tool.Start(MakeRun({"find"})));
    const struct {
        uint32_t asked;
        uint8_t invoke_id;
    } asks[] = {{bacnet::kLocalDeviceInstance, 1}, {bacnet::kWildcardInstance, 2}};
    for (const auto& a : asks) {
        SCOPED_TRACE(a.asked);
        ASSERT_TRUE(AskName(tool, a.asked, a.invoke_id)) << "no answer from the tool at " << lane_.tool;
        bacnet::ReadAccessSpec access;
        // Decodes the copied service data, which fills `access` and allocates its property list.
        ASSERT_GT(bacnet::DecodeReadPropertyAckValues(heard.data.data(), heard.data.size(), &access), 0);
        EXPECT_EQ(access.object_type, 8u);
        EXPECT_EQ(access.object_instance, bacnet::kLocalDeviceInstance);
        ASSERT_NE(access.properties, nullptr);
        ASSERT_NE(access.properties->value, nullptr);
        const bacnet::AppValue& v = *access.properties->value;
        ASSERT_EQ(v.tag, bacnet::kTagCharacterString);
        EXPECT_EQ(std::string(v.value.character_string.value, v.value.character_string.length), "SimpleServer");
        // Frees the property list that the decode allocated.
        bacnet::FreePropertyReferences(access.properties);
    }
    test::CliResult r = tool.Wait();
    EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.LastLine(), "Found 0 device(s)") << TW_CLI_DUMP(r);
}

}  // namespace
}  // namespace tw
