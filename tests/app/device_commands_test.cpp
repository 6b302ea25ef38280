// Find Devices, Get Info and Set Time against controllers scripted on the
// in-memory sockets: every request the program sends is answered (or not)
// at once, and the fake clock runs on through idle waits, so time-outs and
// retries take no real time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/device_discovery.h"
#include "app/device_info.h"
#include "app/outcome_hooks.h"
#include "app/set_time.h"
#include "app/startup.h"
#include "bacnet/address_cache.h"
#include "bacnet/bvlc.h"
#include "bacnet/client_services.h"
#include "bacnet/datalink_state.h"
#include "bacnet/encoding.h"
#include "support/fake_socket.h"
#include "bacnet/handler_tables.h"
#include "bacnet/local_device.h"
#include "bacnet/npdu.h"
#include "bacnet/platform_socket.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"
#include "bacnet/transactions.h"
#include "cli/headless_view.h"
#include "command/command_state.h"
#include "support/environment_shim.h"

namespace tw::app {
namespace {

using Bytes = std::vector<uint8_t>;

// One controller scripted for the fake network. Answer reads these fields on every datagram the
// program sends.
struct ScriptedDevice {
    uint32_t instance = 0;
    uint32_t address = 0;  // network order
    bool answers_who_is = true;
    int who_is_seen = 0;
    // With 2, the first Who-Is is counted but gets no I-Am, and every later Who-Is is answered.
    int answer_from_who_is = 1;  // answers the n-th Who-Is and later ones
    // A silent device ignores ReadProperty but still answers Who-Is, so it can be found and then
    // time out.
    bool silent = false;
    std::map<uint32_t, std::string> texts;  // character-string properties
    std::map<uint32_t, uint8_t> charsets;   // their character set, when not 0
    std::set<uint32_t> errors;              // properties answered with Error 2:32
    std::set<uint32_t> numbers;             // properties answered with an Unsigned
    // When false, local-date (56) is answered with the same error as a property listed in
    // `errors`.
    bool has_date = true;
};

// Shared with Answer, which runs as the fake socket's send hook; SetUp clears all three.
std::vector<ScriptedDevice> devices;
std::vector<Bytes> time_syncs;  // APDUs of TimeSynchronization requests seen
std::vector<uint64_t> who_is_at;  // the fake clock at each Who-Is sent

uint32_t Ip(const char* dotted) { return bacnet::ParseDottedAddress(dotted); }
// Datagrams are queued and compared by this port value, not by 47808 in host order.
constexpr uint16_t kPort = 0xC0BA;  // 47808 in network order, as the fake stores it

// Wraps the APDU in a two-byte NPDU and a BVLC frame and queues it as arriving from the device's
// address.
void Queue(const ScriptedDevice& d, const Bytes& apdu) {
    Bytes npdu = {0x01, 0x00};
    npdu.insert(npdu.end(), apdu.begin(), apdu.end());
    uint8_t frame[1600];
    size_t n = bacnet::EncodeBvlcNpdu(frame, sizeof frame, 0x0A, npdu.data(), npdu.size());
    bacnet::FakeQueueDatagram(d.address, kPort, frame, n);
}

// A ReadProperty ACK naming the device object and the property, with the value inside context tag
// 3. Date and object-identifier are checked before `numbers`, so those two cannot be turned into
// an Unsigned.
Bytes ReadPropertyAck(uint8_t invoke, const ScriptedDevice& d, uint32_t property) {
    uint8_t buf[600];
    size_t n = 0;
    buf[n++] = 0x30;
    buf[n++] = invoke;
    buf[n++] = 0x0C;
    n += bacnet::EncodeContextObjectId(buf + n, sizeof buf - n, 0, 8, d.instance);
    n += bacnet::EncodeContextEnumerated(buf + n, sizeof buf - n, 1, property);
    n += bacnet::EncodeOpeningTag(buf + n, sizeof buf - n, 3);
    // Fixed answers: local-date 2015-03-05 and, below, local-time 14:07:09, which GetInfo shows as
    // 05/03/2015 and 14:07:09.
    if (property == 56) {
        bacnet::BacDate date{2015, 3, 5, 4};
        n += bacnet::EncodeApplicationDate(buf + n, sizeof buf - n, date);
    } else if (property == 75) {  // object-identifier: the device's own
        n += bacnet::EncodeApplicationObjectId(buf + n, sizeof buf - n, 8, d.instance);
    } else if (d.numbers.count(property) != 0) {
        n += bacnet::EncodeApplicationUnsigned(buf + n, sizeof buf - n, 42);
    } else if (property == 57) {
        bacnet::BacTime time{14, 7, 9, 50};
        n += bacnet::EncodeApplicationTime(buf + n, sizeof buf - n, time);
    } else {
        bacnet::CharString s;
        // at() throws for a text property the script does not define, which makes the test fail
        // instead of sending an empty string.
        const std::string& text = d.texts.at(property);
        auto charset = d.charsets.find(property);
        bacnet::CharStringSet(&s, text.data(), text.size(), charset == d.charsets.end() ? 0 : charset->second);
        n += bacnet::EncodeApplicationCharacterString(buf + n, sizeof buf - n, s);
    }
    n += bacnet::EncodeClosingTag(buf + n, sizeof buf - n, 3);
    return Bytes(buf, buf + n);
}

void Answer(const bacnet::FakeDatagram& sent) {
    bacnet::BvlcHeader bvlc;
    if (!bacnet::DecodeBvlcHeader(sent.data.data(), sent.data.size(), &bvlc)) return;
    const uint8_t* npdu = sent.data.data() + 4;
    size_t npdu_len = sent.data.size() - 4;
    bacnet::BacAddress dest;
    bacnet::BacAddress src;
    bacnet::NpduInfo info;
    int offset = bacnet::DecodeNpdu(npdu, npdu_len, &dest, &src, &info);
    if (offset <= 0) return;
    const uint8_t* apdu = npdu + offset;
    size_t len = npdu_len - static_cast<size_t>(offset);
    if (len < 2) return;
    const bool broadcast = sent.address == Ip("127.255.255.255");
    // Records the clock once per Who-Is sent, before the loop, so the count does not depend on how
    // many devices there are.
    if (apdu[0] == 0x10 && apdu[1] == bacnet::kServiceWhoIs) who_is_at.push_back(bacnet::FakeSockets().now_ms);
    for (ScriptedDevice& d : devices) {
        if (!broadcast && sent.address != d.address) continue;
        if (apdu[0] == 0x10 && apdu[1] == bacnet::kServiceWhoIs) {
            ++d.who_is_seen;
            if (!d.answers_who_is || d.who_is_seen < d.answer_from_who_is) continue;
            uint8_t iam[32];
            size_t n = bacnet::EncodeIAm(iam, sizeof iam, d.instance, 1476, 3, 935);
            Queue(d, Bytes(iam, iam + n));
        } else if (apdu[0] == 0x10 && apdu[1] == bacnet::kServiceTimeSynchronization) {
            time_syncs.emplace_back(apdu, apdu + len);
        } else if (apdu[0] == 0x00 && len > 4 && apdu[3] == bacnet::kServiceReadProperty && !d.silent) {
            uint8_t invoke = apdu[2];
            bacnet::TagHeader h;
            // The property identifier comes after the four-byte confirmed-request header and the
            // five bytes of the [0] object identifier.
            size_t pos = 4 + 5;  // [0] object identifier
            size_t hs = bacnet::DecodeTagHeader(apdu + pos, len - pos, &h);
            uint32_t property = 0;
            bacnet::DecodeUnsigned(apdu + pos + hs, len - pos - hs, h.lvt, &property);
            // The Error PDU carries class 2 and code 32, as the `errors` field describes.
            if (d.errors.count(property) != 0 || (property == 56 && !d.has_date)) {
                Queue(d, {0x50, invoke, 0x0C, 0x91, 0x02, 0x91, 0x20});
            } else {
                Queue(d, ReadPropertyAck(invoke, d, property));
            }
        }
    }
}

class DeviceCommands : public ::testing::Test {
protected:
    app::Command ctx;
    // Each test starts a fresh stack on the fake sockets. The clock starts at 1000000 ms and moves
    // forward whenever the program waits with nothing to receive.
    void SetUp() override {
        setenv("BACNET_IFACE", "127.0.0.1", 1);
        bacnet::InstallFakeSockets();
        auto& fake = bacnet::FakeSockets();
        fake.adapters.push_back({Ip("127.0.0.1"), Ip("255.0.0.0"), true, true});
        fake.advance_clock_on_idle_wait = true;
        fake.now_ms = 1000000;
        fake.on_send = Answer;
        devices.clear();
        time_syncs.clear();
        who_is_at.clear();
        bacnet::ResetDatalink();
        bacnet::ResetStackSettings();
        bacnet::ResetTransactions();
        bacnet::ResetHandlerTables();
        bacnet::ResetLocalDevice();
        ASSERT_TRUE(StartStack(view));
        EXPECT_EQ(view.status(), "BACnet stack running...");
    }
    // Leaves the datalink and the fake sockets down, so the next test's SetUp begins from scratch.
    void TearDown() override {
        bacnet::DatalinkCleanup();
        bacnet::RemoveFakeSockets();
    }

    // Gives a device the five texts that GetInfo reads before the time and date: name, vendor,
    // model, firmware and application version.
    static ScriptedDevice Device(uint32_t instance, const char* address) {
        ScriptedDevice d;
        d.instance = instance;
        d.address = Ip(address);
        d.texts = {{77, "Boiler house"}, {121, "d-ozavo"}, {70, "QTR-5100MM"}, {44, "2.14"}, {12, "5.1"}};
        return d;
    }

    cli::HeadlessView view;
};

// 1201 sorts before 35 as text. Both scripted devices answer both Who-Is, and each appears in the
// list only once.
TEST_F(DeviceCommands, FindListsEveryDeviceOnceInTextOrder) {
    devices = {Device(35, "127.0.0.35"), Device(1201, "127.0.0.12")};
    view.EnableDeviceButtons(false);
    FindDevices(ctx, view);
    ASSERT_EQ(view.devices(), (std::set<std::string>{"1201", "35"}));
    EXPECT_EQ(*view.devices().begin(), "1201");  // sorted as text
    EXPECT_EQ(view.selected(), 0);
    EXPECT_TRUE(view.buttons_enabled());
    EXPECT_EQ(devices[0].who_is_seen, 2);  // cycle 0 and cycle 10
    uint32_t max_apdu = 0;
    bacnet::BacAddress a;
    // Finding a device also binds its address: instance 35 maps to a MAC whose fourth byte is 35.
    ASSERT_TRUE(bacnet::GetAddressByDevice(35, &max_apdu, &a));
    EXPECT_EQ(a.mac[3], 35);
}

// The search sends a Who-Is at its start and one second later, then waits until two seconds have
// passed on the fake clock.
TEST_F(DeviceCommands, SearchIsTwoSecondsByTheClockWithItsWhoIsAtZeroAndOne) {
    devices = {Device(35, "127.0.0.35")};
    const uint64_t start = bacnet::FakeSockets().now_ms;
    FindDevices(ctx, view);
    EXPECT_EQ(who_is_at, (std::vector<uint64_t>{start, start + 1000}));
    EXPECT_EQ(bacnet::FakeSockets().now_ms, start + 2000);
    EXPECT_EQ(view.devices(), (std::set<std::string>{"35"}));
}

// A search that finds nothing empties the device list left from before and turns the device
// buttons off.
TEST_F(DeviceCommands, FindWithNoAnswerDisablesTheDeviceButtons) {
    view.EnableDeviceButtons(true);
    view.AddDevice("77");
    FindDevices(ctx, view);
    EXPECT_EQ(view.DeviceCount(), 0);
    EXPECT_FALSE(view.buttons_enabled());
}

// The device answers only the second Who-Is and is still listed. The program's own instance and
// the wildcard are left out, and the wildcard is not bound.
TEST_F(DeviceCommands, FindListsLateAnswersButNeverItsOwnDeviceNorTheWildcard) {
    ScriptedDevice late = Device(5, "127.0.0.5");
    late.answer_from_who_is = 2;  // answers only the second Who-Is
    ScriptedDevice self = Device(bacnet::kLocalDeviceInstance, "127.0.0.1");
    // 4194303 addresses every device; a device announcing it is no target.
    ScriptedDevice wildcard = Device(bacnet::kWildcardInstance, "127.0.0.7");
    devices = {late, self, wildcard};
    FindDevices(ctx, view);
    EXPECT_EQ(view.devices(), (std::set<std::string>{"5"}));
    EXPECT_EQ(view.status(), "5");
    uint32_t max_apdu = 0;
    bacnet::BacAddress a;
    EXPECT_FALSE(bacnet::GetAddressByDevice(bacnet::kWildcardInstance, &max_apdu, &a));
}

TEST_F(DeviceCommands, GetInfoShowsSevenLines) {
    devices = {Device(1201, "127.0.0.12")};
    bacnet::AddAddress(1201, 1476, [] {
        bacnet::BacAddress a;
        a.mac_len = 6;
        a.mac[0] = 127; a.mac[3] = 12; a.mac[4] = 0xBA; a.mac[5] = 0xC0;
        return a;
    }());
    GetDeviceInfo(ctx, view, 1201);
    // Seven lines in a fixed order, joined by CRLF, with the date shown as day/month/year.
    EXPECT_EQ(view.DeviceInfo(),
              "Name: Boiler house\r\nVendor NAme: d-ozavo\r\nModel Name: QTR-5100MM\r\nFirmware Revision: 2.14\r\n"
              "App Version: 5.1\r\nTime: 14:07:09\r\nDate: 05/03/2015");
    EXPECT_EQ(view.status(), "Device read ok");
}

// One way for GetInfo to fail: which property errors, and the info box and status expected
// afterwards.
struct InfoFailure {
    const char* name;
    uint32_t error_property;  // 0: the device is silent
    bool no_date;
    const char* box;
    const char* status;
};

// Lines read before the failure stay in the box, replacing the old content. A device that is
// silent from the first read leaves the box empty.
TEST_F(DeviceCommands, GetInfoStopsAtTheFirstFailedRead) {
    const InfoFailure cases[] = {
        {"vendor error", 121, false, "Name: Boiler house", "Error reading Vendor Name"},
        {"no local-date", 0, true,
         "Name: Boiler house\r\nVendor NAme: d-ozavo\r\nModel Name: QTR-5100MM\r\nFirmware Revision: 2.14\r\n"
         "App Version: 5.1\r\nTime: 14:07:09",
         "Error reading Date"},
        {"silent", 0, false, "", "Error reading Device Name"},
    };
    for (const InfoFailure& c : cases) {
        ScriptedDevice d = Device(1201, "127.0.0.12");
        if (c.error_property != 0) d.errors.insert(c.error_property);
        d.has_date = !c.no_date;
        // Silent only in the case that has neither an error property nor a missing date.
        d.silent = c.error_property == 0 && !c.no_date;
        devices = {d};
        FindDevices(ctx, view);
        ASSERT_EQ(view.DeviceCount(), 1) << c.name;
        view.SetDeviceInfo("old content");
        GetDeviceInfo(ctx, view, 1201);
        EXPECT_EQ(view.DeviceInfo(), c.box) << c.name;
        EXPECT_EQ(view.status(), c.status) << c.name;
        // A failed read must still free its transaction slot.
        EXPECT_EQ(bacnet::g_stack.transactions.slots[0].invoke_id, 0) << c.name << ": no slot left behind";
    }
}

// The model-name is answered with Unsigned 42, so reading stops at the model line.
TEST_F(DeviceCommands, GetInfoRefusesAValueOfTheWrongKind) {
    // A model-name answered with a number must not show the firmware text
    // left over from the step before as the model.
    ScriptedDevice d = Device(1201, "127.0.0.12");
    d.numbers.insert(70);
    devices = {d};
    FindDevices(ctx, view);
    GetDeviceInfo(ctx, view, 1201);
    EXPECT_EQ(view.DeviceInfo(), "Name: Boiler house\r\nVendor NAme: d-ozavo");
    EXPECT_EQ(view.status(), "Error reading Model Name");
}

// Charset 4 is read as UCS-2 and charset 5 as ISO 8859-1. Charset 1 has no mapping, so every byte
// is shown as a \x escape, and control characters in the firmware text are escaped.
TEST_F(DeviceCommands, GetInfoShowsDeviceTextAsUtf8WithControlsEscaped) {
    ScriptedDevice d = Device(1201, "127.0.0.12");
    d.texts[77] = std::string("\0P\0u\0m\0p", 8);  // UCS-2
    d.charsets[77] = 4;
    d.texts[121] = "Caf\xE9";  // ISO 8859-1
    d.charsets[121] = 5;
    d.texts[70] = "QTR\x81\x40";  // DBCS: no mapping here
    d.charsets[70] = 1;
    d.texts[44] = "2.14\r\nInjected: 1\x1b[2J";
    devices = {d};
    FindDevices(ctx, view);
    GetDeviceInfo(ctx, view, 1201);
    EXPECT_EQ(view.DeviceInfo(),
              "Name: Pump\r\nVendor NAme: Caf\xC3\xA9\r\nModel Name: \\x51\\x54\\x52\\x81\\x40\r\n"
              "Firmware Revision: 2.14\\r\\nInjected: 1\\x1b[2J\r\nApp Version: 5.1\r\nTime: 14:07:09\r\n"
              "Date: 05/03/2015");
    EXPECT_EQ(view.status(), "Device read ok");
}

// An instance that was never bound gets no request, and the status is left as it was.
TEST_F(DeviceCommands, GetInfoOnAnUnboundDeviceSendsNothing) {
    view.ShowStatus("before");
    size_t sent = bacnet::FakeSockets().sent.size();
    GetDeviceInfo(ctx, view, 4242);
    EXPECT_EQ(view.status(), "before");
    EXPECT_EQ(bacnet::FakeSockets().sent.size(), sent);
}

// A fixed reading installed in place of the local clock, so the request bytes are known in
// advance.
bacnet::LocalClockReading SundayMorning() {
    bacnet::LocalClockReading r;
    r.valid = true;
    r.date = {2016, 1, 3, 7};  // Sunday 3 January 2016
    r.time = {9, 5, 3, 0};
    return r;
}

TEST_F(DeviceCommands, SetTimeSendsTheLocalClock) {
    devices = {Device(1201, "127.0.0.12")};
    FindDevices(ctx, view);
    SetTimeClock(ctx, SundayMorning);
    EXPECT_TRUE(SetDeviceTime(ctx, 1201));
    ASSERT_EQ(time_syncs.size(), 1u);
    // An unconfirmed TimeSynchronization carrying the date with its year as 2016 - 1900 = 116 and
    // the weekday 7, then the time 09:05:03.00.
    EXPECT_EQ(time_syncs[0], (Bytes{0x10, 0x06, 0xA4, 116, 1, 3, 7, 0xB4, 9, 5, 3, 0}));
    EXPECT_FALSE(SetDeviceTime(ctx, 999));  // never bound: nothing is sent
    EXPECT_EQ(time_syncs.size(), 1u);
}

// SetDeviceTime checks the device's identity before syncing: a device at another instance, a
// silent device and one that returns an error for object-identifier (75) are each refused, and no
// TimeSynchronization is sent.
TEST_F(DeviceCommands, SetTimeGoesOnlyToTheNamedDevice) {
    // 1202's cached address holds 1201; a silent device times out; a device
    // that refuses to name itself is not taken for the one named.
    ScriptedDevice quiet = Device(77, "127.0.0.77");
    quiet.silent = true;
    ScriptedDevice refusing = Device(88, "127.0.0.88");
    refusing.errors = {75};
    devices = {Device(1201, "127.0.0.12"), quiet, refusing};
    FindDevices(ctx, view);
    bacnet::BacAddress at;
    uint32_t max_apdu = 0;
    ASSERT_TRUE(bacnet::GetAddressByDevice(1201, &max_apdu, &at));
    bacnet::AddAddress(1202, 1476, at);
    // Each Set Time is a command of its own.
    auto fresh = [] {
        auto cmd = std::make_unique<Command>();
        SetTimeClock(*cmd, SundayMorning);
        return cmd;
    };
    auto first = fresh();
    EXPECT_FALSE(SetDeviceTime(*first, 1202));
    EXPECT_STREQ(first->StatusMessage, "Error: The device at 127.0.0.12:47808 is 1201, not 1202");
    auto second = fresh();
    EXPECT_FALSE(SetDeviceTime(*second, 77));
    EXPECT_STREQ(second->StatusMessage, "Error: TSM Timeout!");
    auto third = fresh();
    EXPECT_FALSE(SetDeviceTime(*third, 88));
    EXPECT_STREQ(third->StatusMessage, "Error: The device at 127.0.0.88:47808 is not 88");
    EXPECT_TRUE(time_syncs.empty());
}

}  // namespace
}  // namespace tw::app
