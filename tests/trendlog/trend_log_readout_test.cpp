// The trend-log readout against a controller played in the test process, and
// the section printer on its own.
#include "trendlog/trend_log_readout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bacnet/encoding.h"
#include "command/command_state.h"
#include "command/scratch_file.h"
#include "support/config_fixture.h"
#include "trendlog/fake_trend_log_device.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_print.h"
#include "trendlog/trend_log_section.h"
#include "trendlog/trend_log_store.h"
#include "trendlog/trend_log_tables.h"
#include "trendlog/trend_log_value.h"

namespace tw::trendlog {
namespace {

using test::Answer;
using test::Bytes;

// Copies `text` into the fixed array with snprintf, so a text longer than N-1 characters is cut
// and the field always ends with a terminator.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
    snprintf(field, N, "%s", text);
}

// A trend log as the section reader leaves "Flow Alert : Off".
TrendLogConfig QuietLog(const char* name) {
    // Value-initialised, so every field not set below is zero; that is why kQuietText shows an
    // empty Description, Enable No and Reading Type Delta.
    TrendLogConfig t{};
    SetText(t.Name, name);
    // Fully unspecified start and stop times print as a label with nothing after the colon.
    bacnet::SetUnspecifiedDateTime(&t.StartDate, &t.StartTime);
    bacnet::SetUnspecifiedDateTime(&t.StopDate, &t.StopTime);
    // {0, 3, 85, no index} prints as "analog input:3:present-value" in kQuietText.
    t.LoggedProperty = LoggedPropertyRef{0, 3, 85, bacnet::kNoArrayIndex};
    t.LogInterval = 900;
    t.AlignIntervals = 1;
    t.IntervalOffset = 15;
    t.StopWhenFull = 1;
    // The flag alone, with type bits 0 and bit 6 clear, is the same word the section reader stores
    // when Flow Alert is Off (128). That lets the round-trip test compare this log equal.
    t.DataType = kHysteresisPresent;
    return t;
}

// Fills every alert field, so the printout has all 28 lines of kAlertText. The start date prints
// day first, so year 2015, month 3, day 5 shows as 05/03/2015.
TrendLogConfig AlertLog() {
    TrendLogConfig t = QuietLog("Inlet flow");
    SetText(t.Description, "Main inlet, north");
    t.Enable = 1;
    t.StartDate = bacnet::BacDate{2015, 3, 5, 4};
    t.StartTime = bacnet::BacTime{14, 0, 0, 0};
    // {2, 17, 85, 2} prints as "analog value:17:present-value:2", the array index as a fourth
    // part.
    t.LoggedProperty = LoggedPropertyRef{2, 17, 85, 2};
    t.StopWhenFull = 0;
    t.ReadingType = 1;
    t.FlowAlert = 1;
    SetText(t.MailServer, "smtp.example.com");
    t.ServerType = 1;
    SetText(t.UserName, "alerts");
    SetText(t.Password, "s3cret");
    SetText(t.From, "plant@example.com");
    SetText(t.To, "ops@example.com");
    SetText(t.Subject, "Flow alert");
    SetText(t.MessageText, "Inlet flow out of range");
    // Type bits 4 select Floating Point and bit 6 stays clear, so Limit Type prints High and the
    // three typed values below are taken as floats.
    t.DataType = kHysteresisPresent | 4;
    t.Hysteresis.real = 0.5f;
    t.SingleLimit.real = 2.5f;
    t.MultipleLimit.real = 10.0f;
    t.WindowSize = 4;
    return t;
}

// Expected lines after the header for QuietLog("TL1"). Each test prepends the header itself, since
// its number is the instance printed.
const char* const kQuietText =
    "  Name            : TL1\r\n"
    "  Description     : \r\n"
    "  Enable          : No\r\n"
    "  Start Time      :\r\n"
    "  Stop Time       :\r\n"
    "  Logging Type    : Polled\r\n"
    "  Logged Property : analog input:3:present-value\r\n"
    "  Log Interval    : 900\r\n"
    "  Align Intervals : Yes\r\n"
    "  Interval Offset : 15\r\n"
    "  Stop When Full  : Yes\r\n"
    "  Reading Type    : Delta\r\n"
    "  Flow Alert      : Off\r\n";

// Full expected printout of AlertLog() as instance 7, header included, with every line ending in
// CR LF.
const char* const kAlertText =
    "Trend Log: 7\r\n"
    "  Name            : Inlet flow\r\n"
    "  Description     : Main inlet, north\r\n"
    "  Enable          : Yes\r\n"
    "  Start Time      : 05/03/2015 14:00:00\r\n"
    "  Stop Time       :\r\n"
    "  Logging Type    : Polled\r\n"
    "  Logged Property : analog value:17:present-value:2\r\n"
    "  Log Interval    : 900\r\n"
    "  Align Intervals : Yes\r\n"
    "  Interval Offset : 15\r\n"
    "  Stop When Full  : No\r\n"
    "  Reading Type    : Direct\r\n"
    "  Flow Alert      : On\r\n"
    "  Mail Server     : smtp.example.com\r\n"
    "  Server Type     : GMail\r\n"
    "  User Name       : alerts\r\n"
    "  Password        : s3cret\r\n"
    "  From            : plant@example.com\r\n"
    "  To              : ops@example.com\r\n"
    "  Subject         : Flow alert\r\n"
    "  Message Text    : Inlet flow out of range\r\n"
    "  Data Type       : Floating Point\r\n"
    "  Limit Type      : High\r\n"
    "  Hysteresis      : 0.5\r\n"
    "  Single Limit    : 2.5\r\n"
    "  Multiple Limit  : 10\r\n"
    "  Window Size     : 4\r\n";

// One call of the progress hook: the instance being read, how many logs are done, and the total.
struct Progress {
    uint32_t instance, done, total;
    bool operator==(const Progress&) const = default;
};
// A global because the hook is a plain function with an unused context pointer; each fixture
// clears it in SetUp.
std::vector<Progress> progress;
void RecordProgress(void*, uint32_t instance, uint32_t done, uint32_t total) {
    progress.push_back({instance, done, total});
}

// The text file of the command, in memory.
class TextFile {
public:
    // Opens a scratch file and makes it the command's text output at once, so anything printed
    // lands here.
    explicit TextFile(command::CommandState& ctx) : ctx_(ctx) {
        file_ = command::OpenScratchFile();
        Attach();
    }
    // Makes this the command's text file again (after a reset of the state).
    void Attach() { ctx_.ConfigTextFile = file_; }
    // Detaches only if the command still points at this file, so a file that replaced it later
    // keeps its place. Then the file is closed.
    ~TextFile() {
        if (ctx_.ConfigTextFile == file_) ctx_.ConfigTextFile = nullptr;
        if (file_ != nullptr) fclose(file_);
    }
    // Flushes pending writes, reads the whole file from the start in 4 KB chunks, then seeks back
    // to the end. Later prints therefore append after the text already read.
    std::string Text() {
        fflush(file_);
        rewind(file_);
        std::string all;
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, file_)) > 0) all.append(chunk, n);
        fseek(file_, 0, SEEK_END);
        return all;
    }

private:
    command::CommandState& ctx_;
    FILE* file_ = nullptr;
};

// Each search restarts one character past the last match, so overlapping occurrences are counted
// too.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// ---- The readout against a controller ----

class ReadoutTest : public test::FakeDeviceFixture {
protected:
    // The base SetUp may reset the command state, so the fixture's file is attached again.
    // Progress is then cleared, the recording hook installed and the command put in read mode.
    void SetUp() override {
        FakeDeviceFixture::SetUp();
        file_.Attach();
        progress.clear();
        SetTrendLogProgress(ctx.trend_log_progress, RecordProgress);
        ctx.CommandMode = command::Mode::kRead;
    }
    void TearDown() override {
        // Removes the hook so no later test records into the global vector.
        SetTrendLogProgress(ctx.trend_log_progress, nullptr);
        FakeDeviceFixture::TearDown();
    }

    // Lists the log as object type 20 in the device's object list and gives the fake device its
    // properties, encoded from `t`.
    void AddLog(uint32_t instance, const TrendLogConfig& t) {
        device_.object_list.push_back({20, instance});
        device_.logs[instance] = test::PropertiesOf(t, instance);
    }

    // The device object and a few other objects around `count` trend logs.
    void AddLogs(uint32_t count) {
        // The device object goes first, and an object of type 0 precedes every tenth log, so the
        // readout must skip entries that are not trend logs. Log i gets instance 100 + i and the
        // name TL<i>.
        device_.object_list.push_back({8, device_.instance});
        for (uint32_t i = 0; i < count; ++i) {
            if (i % 10 == 0) device_.object_list.push_back({0, i});
            char name[16];
            snprintf(name, sizeof name, "TL%u", i);
            AddLog(100 + i, QuietLog(name));
        }
    }

    // Property ids of single ReadProperty requests sent to trend logs (type 20), in sent order;
    // object-list reads go to the device object and are left out.
    std::vector<uint32_t> PropertiesRead() const {
        std::vector<uint32_t> p;
        for (const test::DeviceRequest& r : device_.requests) {
            if (r.service == bacnet::kServiceReadProperty && r.object_type == 20) p.push_back(r.property);
        }
        return p;
    }

    size_t RequestsOf(uint8_t service) const {
        size_t n = 0;
        for (const test::DeviceRequest& r : device_.requests) n += r.service == service ? 1 : 0;
        return n;
    }

    // Runs the readout; its result, with the invariants every outcome keeps.
    int Read() {
        // ReadTrendLogs returns true on success; it is mapped to 0 or 1 like an exit code.
        int r = ReadTrendLogs(ctx) ? 0 : 1;
        // A failure must set CommandError and a success must leave it clear.
        EXPECT_EQ(r != 0, ctx.CommandError != 0);
        // Whatever the outcome, no transaction may stay open and no acknowledgement may stay
        // unread in the mailbox.
        EXPECT_FALSE(AnyTransaction());
        EXPECT_FALSE(ctx.AckMailbox.full);
        return r;
    }

    // Built after the base fixture, so `ctx` already exists when the file attaches to it.
    TextFile file_{ctx};
};

// With 120 logs only the first 100 (instances 100 to 199) are printed, and 200 never appears. It
// takes one whole-list ReadProperty and one ReadPropertyMultiple per log, and progress runs from 1
// to 100 of 100.
TEST_F(ReadoutTest, WholeListOf120TrendLogsGives100Sections) {
    AddLogs(120);
    ASSERT_EQ(Read(), 0) << test::Status(ctx);
    const std::string text = file_.Text();
    EXPECT_EQ(Count(text, "Trend Log: "), 100u);
    EXPECT_EQ(text.find("Trend Log: 100\r\n  Name            : TL0\r\n"), 0u);
    EXPECT_NE(text.find("Trend Log: 199\r\n  Name            : TL99\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Trend Log: 200"), std::string::npos);
    EXPECT_EQ(RequestsOf(bacnet::kServiceReadProperty), 1u);
    EXPECT_EQ(RequestsOf(bacnet::kServiceReadPropertyMultiple), 100u);
    ASSERT_EQ(progress.size(), 100u);
    EXPECT_EQ(progress.front(), (Progress{100, 1, 100}));
    EXPECT_EQ(progress.back(), (Progress{199, 100, 100}));
}

TEST_F(ReadoutTest, RefusedWholeListIsReadElementByElementWithTheSameResult) {
    AddLogs(120);
    // The first run, with the whole list answered, gives the reference text that every refused
    // variant must reproduce.
    ASSERT_EQ(Read(), 0);
    const std::string expected = file_.Text();
    const size_t objects = device_.object_list.size();

    for (Answer refusal : {Answer::kReject, Answer::kAbort, Answer::kError}) {
        SCOPED_TRACE(static_cast<int>(refusal));
        // A fresh file for each pass, so each run's text is compared on its own; its destructor
        // detaches it again.
        TextFile file(ctx);
        device_.requests.clear();
        device_.whole_list = refusal;
        ASSERT_EQ(Read(), 0) << test::Status(ctx);
        EXPECT_EQ(file.Text(), expected);
        // The whole list, the count, then every element in order.
        ASSERT_EQ(RequestsOf(bacnet::kServiceReadProperty), 2 + objects);
        EXPECT_EQ(device_.requests[0].array_index, bacnet::kNoArrayIndex);
        for (size_t i = 1; i < 2 + objects; ++i) EXPECT_EQ(device_.requests[i].array_index, i - 1);
    }
}

// Once the first ReadPropertyMultiple is refused, every property of both logs comes by single
// ReadProperty and no second ReadPropertyMultiple is sent.
TEST_F(ReadoutTest, RefusedReadPropertyMultipleSwitchesToSingleReadsForGood) {
    TrendLogConfig with_hysteresis = AlertLog();
    TrendLogConfig without_hysteresis = AlertLog();
    without_hysteresis.DataType = 4;  // bit 7 clear: Hysteresis is not read
    without_hysteresis.Hysteresis.real = 9.0f;

    // Log 7 is read from table entry 1 to 28. Log 8, with the hysteresis bit clear, stops at 27,
    // so erasing 10015 from its properties shows that entry is never requested.
    std::vector<uint32_t> expected;
    for (size_t i = 1; i <= 28; ++i) expected.push_back(TrendLogPropertyTable[i]);
    for (size_t i = 1; i <= 27; ++i) expected.push_back(TrendLogPropertyTable[i]);

    // An acknowledgement with nothing in it ends the request as a refusal does.
    for (Answer refusal : {Answer::kError, Answer::kReject, Answer::kAbort, Answer::kEmptyAck}) {
        SCOPED_TRACE(static_cast<int>(refusal));
        TextFile file(ctx);
        device_ = test::FakeTrendLogDevice{};
        AddLog(7, with_hysteresis);
        AddLog(8, without_hysteresis);
        device_.logs[8].erase(10015);
        device_.logs[7].erase(10000);  // not needed: only asked for
        device_.rpm = refusal;

        // Every kind of refusal, including an empty acknowledgement, still lets the readout
        // succeed.
        ASSERT_EQ(Read(), 0) << test::Status(ctx);
        EXPECT_EQ(RequestsOf(bacnet::kServiceReadPropertyMultiple), 1u);
        EXPECT_EQ(PropertiesRead(), expected);

        const std::string text = file.Text();
        EXPECT_EQ(text.substr(0, strlen(kAlertText)), kAlertText);
        EXPECT_NE(text.find("Trend Log: 8\r\n"), std::string::npos);
        // Log 8's Hysteresis prints 0 although its config held 9.0. A data-type word without the
        // bit makes the store clear Hysteresis, as a StoreTest case shows.
        EXPECT_NE(text.find("  Hysteresis      : 0\r\n  Single Limit    : 2.5\r\n"), std::string::npos);
    }
}

// Each case removes one property from log 1, met either in the ReadPropertyMultiple reply or,
// after an Error, among the single reads. Log 0 is already printed, so exactly one section remains
// before the failure.
TEST_F(ReadoutTest, MissingPropertyEndsTheReadoutAfterTheLogsBefore) {
    struct Case {
        Answer rpm;
        uint32_t missing;
    };
    for (const Case c : {Case{Answer::kNormal, 77}, Case{Answer::kNormal, 10008}, Case{Answer::kError, 142},
                         Case{Answer::kError, 10015}}) {
        SCOPED_TRACE(c.missing);
        TextFile file(ctx);
        device_ = test::FakeTrendLogDevice{};
        AddLog(0, QuietLog("TL0"));
        AddLog(1, AlertLog());
        device_.rpm = c.rpm;
        device_.logs[1].erase(c.missing);
        EXPECT_NE(Read(), 0);
        EXPECT_EQ(test::Status(ctx), "Error: Not all required Trend Log properties received");
        const std::string text = file.Text();
        EXPECT_EQ(Count(text, "Trend Log: "), 1u);
        EXPECT_EQ(text.find("Trend Log: 0\r\n"), 0u);
    }
}

// One property answered with an error inside the multiple reply fails the log. Only the
// object-list ReadProperty is ever sent.
TEST_F(ReadoutTest, AccessErrorInTheMultipleReplyCountsAsMissing) {
    AddLog(4, AlertLog());
    device_.property[10003] = Answer::kError;
    EXPECT_NE(Read(), 0);
    EXPECT_EQ(test::Status(ctx), "Error: Not all required Trend Log properties received");
    EXPECT_EQ(RequestsOf(bacnet::kServiceReadProperty), 1u);  // no fallback for one property
}

// Cases by the number of requests answered before the device falls silent. With the whole list
// accepted, the silent request is the first ReadPropertyMultiple; with it rejected, the element
// reads follow at index 0, 1, 2.
TEST_F(ReadoutTest, SilentDeviceEndsWithTsmTimeout) {
    struct Case {
        Answer whole_list;
        int answers;          // then silent
        size_t last_service;  // of the request that timed out
        uint32_t last_index;
    };
    const Case cases[] = {
        {Answer::kNormal, 0, bacnet::kServiceReadProperty, bacnet::kNoArrayIndex},
        {Answer::kNormal, 1, bacnet::kServiceReadPropertyMultiple, bacnet::kNoArrayIndex},
        {Answer::kReject, 1, bacnet::kServiceReadProperty, 0},
        {Answer::kReject, 3, bacnet::kServiceReadProperty, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        device_ = test::FakeTrendLogDevice{};
        AddLogs(3);
        device_.whole_list = c.whole_list;
        device_.answers_left = c.answers;
        EXPECT_NE(Read(), 0);
        EXPECT_EQ(test::Status(ctx), "Error: TSM Timeout!");
        // The request and its three retries.
        ASSERT_EQ(device_.requests.size(), static_cast<size_t>(c.answers) + 4);
        // Each retry repeats the service, array index and invoke ID of the request that timed out.
        for (size_t i = static_cast<size_t>(c.answers); i < device_.requests.size(); ++i) {
            EXPECT_EQ(device_.requests[i].service, c.last_service);
            EXPECT_EQ(device_.requests[i].array_index, c.last_index);
            EXPECT_EQ(device_.requests[i].invoke_id, device_.requests.back().invoke_id);
        }
    }
}

// Rejecting ReadPropertyMultiple forces single reads. The silence on 193 leaves it as the last
// trend-log property requested.
TEST_F(ReadoutTest, SilentTrendLogPropertyEndsWithTsmTimeout) {
    AddLog(2, AlertLog());
    device_.rpm = Answer::kReject;
    device_.property[193] = Answer::kSilent;
    EXPECT_NE(Read(), 0);
    EXPECT_EQ(test::Status(ctx), "Error: TSM Timeout!");
    EXPECT_EQ(PropertiesRead().back(), 193u);
}

// An element read answered with a refusal fails the command with the status text given. Only the
// whole list and the count go out, and nothing is printed.
TEST_F(ReadoutTest, RefusedElementReadIsReported) {
    struct Case {
        Answer answer;
        const char* text;
    };
    const Case cases[] = {
        {Answer::kError, "Error: Received ERROR response 2:42"},
        {Answer::kReject, "Error: Received REJECT response 5:62"},
        {Answer::kAbort, "Error: Received ABORT response 5:54"},
    };
    for (const Case& c : cases) {
        TextFile file(ctx);
        device_ = test::FakeTrendLogDevice{};
        AddLogs(2);
        device_.whole_list = Answer::kReject;
        device_.elements = c.answer;
        EXPECT_NE(Read(), 0);
        EXPECT_EQ(test::Status(ctx), c.text);
        EXPECT_EQ(device_.requests.size(), 2u);
        EXPECT_EQ(file.Text(), "");
    }
}

TEST_F(ReadoutTest, NoTrendLogsFound) {
    // The object list holds no type 20 entry, so the command fails before any
    // ReadPropertyMultiple.
    device_.object_list = {{8, device_.instance}, {0, 1}, {3, 2}};
    EXPECT_NE(Read(), 0);
    EXPECT_EQ(test::Status(ctx), "Error: No Trend Logs found");
    EXPECT_EQ(RequestsOf(bacnet::kServiceReadPropertyMultiple), 0u);
}

TEST_F(ReadoutTest, RequestsThatCannotBeSent) {
    // PDU lengths: whole object-list read 13 octets, one element 15 (16 from
    // element 256), ReadPropertyMultiple 15; a PDU must be shorter than the
    // device's maximum APDU.
    // (A single trend-log read is always shorter than the ReadPropertyMultiple
    // before it, so its send failure cannot be brought about from outside.)
    struct Case {
        // The device's maximum APDU as the readout sees it.
        uint32_t max_apdu;
        Answer whole_list;
        // Requests that got out before the one that could not be sent.
        size_t sent;
        const char* text;
    };
    // With 13, the 13-octet whole-list read fails at once. With 14 it passes, but after a
    // rejection the 15-octet count read fails after 1 sent. With 16, index 0 to 255 pass at 15
    // octets and element 256 (16 octets) fails after 1 + 256 = 257. With the whole list accepted
    // at 14, the 15-octet ReadPropertyMultiple fails after 1.
    const Case cases[] = {
        {13, Answer::kNormal, 0, "Error: Read Property Object List failed to send"},
        {14, Answer::kReject, 1, "Error: Read Property Object List Count failed to send"},
        {16, Answer::kReject, 257, "Error: Read Property Object list Entry to send"},
        {14, Answer::kNormal, 1, "Error: Read Trend Log Properties failed to send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        device_ = test::FakeTrendLogDevice{};
        AddLogs(1);
        // A list too long for one APDU, as a device that refuses the whole read has.
        if (c.whole_list != Answer::kNormal) {
            // 300 extra objects make the element path reach index 256, where the request grows by
            // one octet.
            for (uint32_t i = 0; i < 300; ++i) device_.object_list.push_back({0, 1000 + i});
        }
        device_.whole_list = c.whole_list;
        ctx.TargetDevice.max_apdu = c.max_apdu;
        EXPECT_NE(Read(), 0);
        EXPECT_EQ(test::Status(ctx), c.text);
        EXPECT_EQ(device_.requests.size(), c.sent);
    }
}

TEST_F(ReadoutTest, StaleDatagramsAreDrainedAndTheFirstRequestGoesOutAtOnce) {
    AddLogs(2);
    // An Error for every invoke ID, waiting since an earlier command: taken
    // for the answer to the object-list read, it would force the element path.
    for (int id = 1; id <= 255; ++id) {
        // One stale datagram for each invoke ID from 1 to 255, so whichever ID the first request
        // takes already has an answer waiting.
        test::Queue({0x50, static_cast<uint8_t>(id), bacnet::kServiceReadProperty, 0x91, 0x02, 0x91, 0x20});
    }
    // The fake sockets keep a simulated clock, so waits are measured exactly.
    const uint64_t start = bacnet::FakeSockets().now_ms;
    ASSERT_EQ(Read(), 0) << test::Status(ctx);
    // A single ReadProperty proves the stale Error was not taken as a refusal of the whole-list
    // read.
    EXPECT_EQ(RequestsOf(bacnet::kServiceReadProperty), 1u);
    EXPECT_EQ(Count(file_.Text(), "Trend Log: "), 2u);
    // One empty 100 ms wait ends the drain; no other wait comes before a
    // request, and each answer is taken at once.
    EXPECT_EQ(bacnet::FakeSockets().now_ms, start + 100);
}

TEST_F(ReadoutTest, ProgressGoesToStandardErrorWithoutAHook) {
    AddLog(5, QuietLog("TL5"));
    SetTrendLogProgress(ctx.trend_log_progress, nullptr);
    testing::internal::CaptureStderr();
    ASSERT_EQ(Read(), 0);
    // Without a hook, each log prints one line to standard error; instance 5 shows as 05.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Reading Trend Log setup 05\n");
}

// ---- Storing the properties a device returns ----

class StoreTest : public ::testing::Test {
protected:
    app::Command ctx;
    // Each test starts from zeroed settings and no received-property bits.
    void SetUp() override {
        ctx.TrendLogSettings = TrendLogConfig{};
        ctx.ReceivedProperties = 0;
    }

    // Decodes `values` as a ReadProperty reply for `property` would carry
    // them and stores the result.
    void StoreEncoded(uint32_t property, const Bytes& values) {
        bacnet::PropertyReference ref;
        ref.property = property;
        ASSERT_GE(bacnet::DecodePropertyValues(values.data(), values.size(), property, -1, &ref.value), 0);
        StoreTrendLogProperty(ctx, &ref);
        // The store takes the decoded value list and leaves the reference's pointer null.
        EXPECT_EQ(ref.value, nullptr);
    }
};

// Storing every encoded property of AlertLog sets exactly the required mask and the instance 9.
// Re-encoding the stored settings gives the same bytes for every written table entry up to 28.
TEST_F(StoreTest, EveryPropertyOfTheSequenceSetsItsBit) {
    const TrendLogConfig original = AlertLog();
    for (const auto& [property, values] : test::PropertiesOf(original, 9)) StoreEncoded(property, values);
    EXPECT_TRUE(TrendLogComplete(ctx));
    EXPECT_EQ(ctx.ReceivedProperties, kRequiredTrendLogProperties);
    EXPECT_EQ(ctx.TrendLogSettings.Instance, 9u);
    // Back on the wire the very same values.
    for (size_t i = kFirstWritePropertyIndex; i <= 28; ++i) {
        const uint32_t p = TrendLogPropertyTable[i];
        EXPECT_EQ(test::PropertiesOf(ctx.TrendLogSettings, 9)[p], test::PropertiesOf(original, 9)[p]) << p;
    }
}

// Data type 0x43 has bit 7 clear, so besides its own bit 1 << 26 it marks Hysteresis received and
// zeroes it. 0xC3 marks only the data type, so Hysteresis must still arrive.
TEST_F(StoreTest, DataTypeWithoutHysteresisBitMarksHysteresisReceived) {
    ctx.TrendLogSettings.Hysteresis.unsigned_value = 77;
    Bytes v;
    test::PutAppUnsigned(v, 0x43);
    StoreEncoded(10010, v);
    EXPECT_EQ(ctx.ReceivedProperties, (1u << 26) | kGotHysteresis);
    EXPECT_EQ(ctx.TrendLogSettings.Hysteresis.unsigned_value, 0u);

    ctx.ReceivedProperties = 0;
    Bytes with_bit;
    test::PutAppUnsigned(with_bit, 0xC3);
    StoreEncoded(10010, with_bit);
    EXPECT_EQ(ctx.ReceivedProperties, 1u << 26);
}

// Single Limit (10011) takes each listed application value as a raw 32-bit word. Null stores 0 and
// sets kNullSingleLimit; the rejected character string leaves both word and bits untouched.
TEST_F(StoreTest, TypedValuesByTheirTag) {
    struct Case {
        Bytes values;
        bool received;
        uint32_t word;  // the four bytes afterwards
    };
    float real = -1.5f;
    uint32_t real_bits;
    memcpy(&real_bits, &real, sizeof real_bits);
    const Case cases[] = {
        {{0x00}, true, 0},                            // Null: received, 0 stored, marked as Null
        {{0x11}, true, 1},                            // Boolean true
        {{0x22, 0x01, 0x00}, true, 256},              // Unsigned
        {{0x31, 0xFB}, true, 0xFFFFFFFB},             // Signed -5
        {{0x91, 0x07}, true, 7},                      // Enumerated
        {{0x44, 0xBF, 0xC0, 0x00, 0x00}, true, real_bits},
        {{0x71, 0x00}, false, 0xAAAAAAAA},            // a character string has no place here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ctx.ReceivedProperties = 0;
        // A sentinel word shows whether the store wrote the field at all.
        ctx.TrendLogSettings.SingleLimit.unsigned_value = 0xAAAAAAAA;
        StoreEncoded(10011, c.values);
        EXPECT_EQ(ctx.ReceivedProperties != 0, c.received);
        EXPECT_EQ(ctx.TrendLogSettings.SingleLimit.unsigned_value, c.word);
        // The Null flag is set exactly when the value is the Null tag.
        EXPECT_EQ((ctx.TrendLogSettings.NullValues & kNullSingleLimit) != 0, c.values[0] == 0x00);
    }
}

// The logged property (132) is decoded from context tags 0 to 3: object id, property, optional
// array index, device object. Without tag 2 the index becomes kNoArrayIndex.
TEST_F(StoreTest, LoggedPropertyWithIndexAndDevice) {
    Bytes v;
    test::PutOid(v, 0, 2, 17);
    test::Put(v, bacnet::EncodeContextEnumerated, 1, 85);
    test::Put(v, bacnet::EncodeContextUnsigned, 2, 4);
    test::PutOid(v, 3, 8, 1201);
    StoreEncoded(132, v);
    const LoggedPropertyRef& ref = ctx.TrendLogSettings.LoggedProperty;
    EXPECT_EQ(ref.object_type, 2u);
    EXPECT_EQ(ref.object_instance, 17u);
    EXPECT_EQ(ref.property, 85u);
    EXPECT_EQ(ref.array_index, 4u);
    EXPECT_EQ(ctx.ReceivedProperties, kGotLoggedProperty);

    Bytes no_index;
    test::PutOid(no_index, 0, 0, 3);
    test::Put(no_index, bacnet::EncodeContextEnumerated, 1, 85);
    test::PutOid(no_index, 3, 8, 1201);
    StoreEncoded(132, no_index);
    EXPECT_EQ(ref.array_index, bacnet::kNoArrayIndex);
}

// Neither an access-error result nor a property the store does not keep (10000, 141, 10016) sets
// any bit.
TEST_F(StoreTest, NothingForAccessErrorsAndUnknownProperties) {
    bacnet::PropertyReference error;
    error.property = 77;
    error.has_error = true;
    StoreTrendLogProperty(ctx, &error);
    for (uint32_t property : {10000u, 141u, 10016u}) {
        Bytes v;
        test::PutAppUnsigned(v, 1);
        StoreEncoded(property, v);
    }
    EXPECT_EQ(ctx.ReceivedProperties, 0u);
}

// ---- The printed section ----

class PrintTest : public ::testing::Test {
protected:
    app::Command ctx;
    void SetUp() override {
        progress.clear();
        SetTrendLogProgress(ctx.trend_log_progress, RecordProgress);
    }
    void TearDown() override { SetTrendLogProgress(ctx.trend_log_progress, nullptr); }

    // Prints `t` as `instance` into a fresh file and returns that text; the file detaches when it
    // goes out of scope.
    std::string Printed(const TrendLogConfig& t, uint32_t instance) {
        TextFile file(ctx);
        ctx.TrendLogSettings = t;
        PrintTrendLog(ctx, instance);
        return file.Text();
    }

    // The text after "label : " up to the line end.
    std::string ValueOf(const std::string& text, const std::string& label) {
        size_t at = text.find(label);
        // A missing label returns a marker that cannot match any expected value.
        if (at == std::string::npos) return "(no line)";
        at += label.size();
        // With no CR LF after the label, npos - at is huge and substr takes the rest of the text.
        return text.substr(at, text.find("\r\n", at) - at);
    }
};

// The quiet log prints its header and 13 lines, the alert log 28. The progress hook is called once
// per print, with done and total both 0.
TEST_F(PrintTest, FlowAlertOffPrints14LinesAndOn28) {
    const std::string quiet = Printed(QuietLog("TL1"), 3);
    EXPECT_EQ(quiet, std::string("Trend Log: 3\r\n") + kQuietText);
    EXPECT_EQ(Count(quiet, "\r\n"), 14u);
    const std::string alert = Printed(AlertLog(), 7);
    EXPECT_EQ(alert, kAlertText);
    EXPECT_EQ(Count(alert, "\r\n"), 28u);
    EXPECT_EQ(Count(alert, "\n"), 28u);  // no bare line ends
    EXPECT_EQ(progress, (std::vector<Progress>{{3, 0, 0}, {7, 0, 0}}));
}

// Stop Time prints as day/month/year then time only when every field but the weekday is a real
// value. Year 2155 or any field at 255 prints nothing after the colon.
TEST_F(PrintTest, DateTimePrintsOnlyWhenWhollySpecified) {
    struct Case {
        bacnet::BacDate date;
        bacnet::BacTime time;
        const char* text;
    };
    const Case cases[] = {
        {{2015, 3, 5, 4}, {14, 0, 0, 0}, " 05/03/2015 14:00:00"},
        {{1999, 12, 31, 255}, {23, 59, 58, 99}, " 31/12/1999 23:59:58"},  // weekday may be a wildcard
        {{2155, 3, 5, 4}, {14, 0, 0, 0}, ""},
        {{2015, 13, 5, 4}, {14, 0, 0, 0}, ""},  // odd months
        {{2015, 3, 32, 4}, {14, 0, 0, 0}, ""},  // last day of the month
        {{2015, 3, 5, 4}, {255, 0, 0, 0}, ""},
        {{2015, 3, 5, 4}, {14, 255, 0, 0}, ""},
        {{2015, 3, 5, 4}, {14, 0, 255, 0}, ""},
        {{2015, 3, 5, 4}, {14, 0, 0, 255}, ""},
    };
    for (const Case& c : cases) {
        TrendLogConfig t = QuietLog("TL1");
        t.StopDate = c.date;
        t.StopTime = c.time;
        EXPECT_EQ(ValueOf(Printed(t, 0), "  Stop Time       :"), c.text);
    }
}

// A property without a name prints as its number, 9999.
TEST_F(PrintTest, LoggedPropertyNames) {
    struct Case {
        LoggedPropertyRef ref;
        const char* text;
    };
    const Case cases[] = {
        {{0, 3, 85, bacnet::kNoArrayIndex}, "analog input:3:present-value"},
        {{19, 4194302, 74, 0}, "multi state value:4194302:number-of-states:0"},
        {{20, 1, 9999, bacnet::kNoArrayIndex}, "trend log:1:9999"},  // a property without a name
    };
    for (const Case& c : cases) {
        TrendLogConfig t = QuietLog("TL1");
        t.LoggedProperty = c.ref;
        EXPECT_EQ(ValueOf(Printed(t, 0), "  Logged Property : "), c.text);
    }
}

// The low three bits choose the printed type, and bit 6 prints Limit Type Low. Each raw word is
// shown by that type: Boolean from its first byte only (0x101 True, 0x100 False), floats with as
// many digits as needed and no exponent. Type bits 5 and 7 print as Floating Point with every
// value 0.
TEST_F(PrintTest, TypedValuesByDataType) {
    struct Case {
        uint32_t data_type;
        uint32_t hysteresis, single, multiple;  // raw words
        const char* data_type_text;
        const char* limit_type;
        const char* values[3];
    };
    auto bits = [](float f) {
        uint32_t u;
        memcpy(&u, &f, sizeof u);
        return u;
    };
    const Case cases[] = {
        {0xC3, 5, 4000000000u, 7, "Enumerated", "Low", {"5", "4000000000", "7"}},
        {0x82, 0, 1, 2, "Unsigned Integer", "High", {"0", "1", "2"}},
        {0x81, static_cast<uint32_t>(-5), static_cast<uint32_t>(-2147483647 - 1), 9, "Signed Integer", "High",
         {"-5", "-2147483648", "9"}},
        {0xC0, 0, 0x101, 0x100, "Boolean", "Low", {"False", "True", "False"}},  // the first byte only
        {0x84, bits(0.1f), bits(1e-5f), bits(3e20f), "Floating Point", "High",
         {"0.1", "0.00001", "300000000000000000000"}},
        {0x84, bits(1.0000001f), bits(-16777216.0f), bits(0.0f), "Floating Point", "High",
         {"1.0000001", "-16777216", "0"}},
        {0x85, 1, 2, 3, "Floating Point", "High", {"0", "0", "0"}},
        {0x47, 1, 2, 3, "Floating Point", "Low", {"0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data_type);
        TrendLogConfig t = AlertLog();
        t.DataType = c.data_type;
        t.Hysteresis.unsigned_value = c.hysteresis;
        t.SingleLimit.unsigned_value = c.single;
        t.MultipleLimit.unsigned_value = c.multiple;
        const std::string text = Printed(t, 0);
        EXPECT_EQ(Count(text, "\r\n"), 28u);
        EXPECT_EQ(ValueOf(text, "  Data Type       : "), c.data_type_text);
        EXPECT_EQ(ValueOf(text, "  Limit Type      : "), c.limit_type);
        EXPECT_EQ(ValueOf(text, "  Hysteresis      : "), c.values[0]);
        EXPECT_EQ(ValueOf(text, "  Single Limit    : "), c.values[1]);
        EXPECT_EQ(ValueOf(text, "  Multiple Limit  : "), c.values[2]);
    }
}

TEST_F(PrintTest, ServerTypeAndFlags) {
    struct Case {
        uint32_t server_type;
        const char* text;
    };
    // Server type 9 has no name and prints as its number. LoggingType 2 prints Triggered, and any
    // non-zero Enable prints Yes.
    for (const Case c : {Case{0, "Plain"}, Case{1, "GMail"}, Case{2, "MSN"}, Case{3, "Custom"}, Case{9, "9"}}) {
        TrendLogConfig t = AlertLog();
        t.ServerType = c.server_type;
        t.LoggingType = 2;
        t.Enable = 7;  // any non-zero byte
        const std::string text = Printed(t, 0);
        EXPECT_EQ(ValueOf(text, "  Server Type     : "), c.text);
        EXPECT_EQ(ValueOf(text, "  Logging Type    : "), "Triggered");
        EXPECT_EQ(ValueOf(text, "  Enable          : "), "Yes");
    }
}

// A printed section reads back with the section reader and is written back
// with the very values it was printed from (start and stop times aside: the
// language does not carry them).
TEST_F(PrintTest, PrintedSectionReadsBackToTheSameValues) {
    auto bits = [](float f) {
        uint32_t u;
        memcpy(&u, &f, sizeof u);
        return u;
    };
    std::vector<TrendLogConfig> configs;
    configs.push_back(QuietLog("TL1"));
    configs.push_back(AlertLog());
    // Boolean low, Signed high, Unsigned low and Enumerated low, each with the hysteresis bit set.
    for (uint32_t data_type : {0xC0u, 0x81u, 0x42u | 0x80u, 0xC3u}) {
        TrendLogConfig t = AlertLog();
        t.DataType = data_type;
        // A Boolean (type bits 0) may only hold 0 or 1. The other types get -12, the smallest
        // 32-bit signed value and the largest unsigned one, to test sign and range in the text.
        t.Hysteresis.signed_value = (data_type & 7) == 0 ? 0 : -12;
        t.SingleLimit.signed_value = (data_type & 7) == 0 ? 1 : -2147483647 - 1;
        t.MultipleLimit.unsigned_value = (data_type & 7) == 0 ? 0 : 4294967295u;
        configs.push_back(t);
    }
    // Floats that need many digits or exceed 32-bit integer range, a sum that is not exactly
    // representable, and an unnamed property with large instance and index. It also uses Triggered
    // logging with interval 0, the only interval the reader stores for Triggered.
    TrendLogConfig awkward = AlertLog();
    awkward.Hysteresis.unsigned_value = bits(1e-5f);
    awkward.SingleLimit.unsigned_value = bits(3.4028235e38f);
    awkward.MultipleLimit.unsigned_value = bits(0.1f + 0.2f);
    awkward.LoggedProperty = LoggedPropertyRef{20, 4194302, 9999, 4294967294u};
    awkward.LoggingType = 2;
    awkward.LogInterval = 0;
    configs.push_back(awkward);

    for (size_t k = 0; k < configs.size(); ++k) {
        SCOPED_TRACE(k);
        const TrendLogConfig& original = configs[k];
        const std::string text = Printed(original, static_cast<uint32_t>(k));
        // The printed text becomes the configuration file the section reader reads.
        test::ConfigText file(ctx, text);
        ReadTrendLogSection(ctx, static_cast<uint32_t>(k));
        ASSERT_FALSE(test::Failed(ctx)) << test::Status(ctx) << "\n" << text;
        const TrendLogConfig read_back = ctx.TrendLogSettings;
        // Encodings are compared only up to the last entry this data type needs; the two entries
        // skipped are those the comment above the test sets aside.
        for (size_t i = kFirstWritePropertyIndex; i <= LastTrendLogPropertyIndex(original.DataType); ++i) {
            const uint32_t p = TrendLogPropertyTable[i];
            if (p == 142 || p == 143) continue;
            EXPECT_EQ(test::PropertiesOf(read_back, k)[p], test::PropertiesOf(original, k)[p]) << p;
        }
    }
}

}  // namespace
}  // namespace tw::trendlog
