// The Set Config path of the trend-log write-back, against a controller
// played in the test process.
#include "app/command.h"
#include "trendlog/trend_log_write.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

#include "command/command_state.h"
#include "trendlog/fake_trend_log_device.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_tables.h"

namespace tw::trendlog {
namespace {

using test::Answer;

// SetText fills a fixed char array from a C string. snprintf is given the array's own size N, so
// text longer than N-1 characters is cut and the field still ends with a terminator.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
    snprintf(field, N, "%s", text);
}

// A section as the reader leaves it, the flow alert on.
TrendLogConfig Section() {
    // Value-initialised, so every field the section does not set below starts at zero.
    TrendLogConfig t{};
    SetText(t.Name, "TL1");
    SetText(t.Description, "Main inlet");
    t.Enable = 1;
    bacnet::SetUnspecifiedDateTime(&t.StartDate, &t.StartTime);
    bacnet::SetUnspecifiedDateTime(&t.StopDate, &t.StopTime);
    t.LoggedProperty = LoggedPropertyRef{0, 3, 85, 2};
    t.LogInterval = 900;
    t.StopWhenFull = 1;
    t.FlowAlert = 1;
    SetText(t.MailServer, "smtp.example.com");
    t.ServerType = 3;
    SetText(t.Subject, "Flow alert");
    // The flag bits decide how far the write runs. The first test shows that with
    // kHysteresisPresent set, the writer goes one table entry further (to index 28) than with the
    // bare value 1 (index 27).
    t.DataType = kHysteresisPresent | kLimitLow | 1;
    t.Hysteresis.signed_value = -3;
    t.SingleLimit.signed_value = -100;
    t.MultipleLimit.signed_value = 100;
    t.WindowSize = 8;
    return t;
}

class WriteTest : public test::FakeDeviceFixture {
protected:
    // Every test starts in write mode, with no image and the full Section loaded, so each test
    // changes only what it checks.
    void SetUp() override {
        FakeDeviceFixture::SetUp();
        ctx.CommandMode = command::Mode::kWrite;
        ctx.ImageKind = command::Image::kNone;
        ctx.TrendLogSettings = Section();
    }

    // Collects the property of every request the fake device recorded, in send order, and checks
    // along the way that each one was a WriteProperty to object type 20.
    std::vector<uint32_t> PropertiesWritten() const {
        std::vector<uint32_t> p;
        for (const test::DeviceRequest& r : device_.requests) {
            EXPECT_EQ(r.service, bacnet::kServiceWriteProperty);
            EXPECT_EQ(r.object_type, 20u);
            p.push_back(r.property);
        }
        return p;
    }

    // The expected order is the property table from kFirstWritePropertyIndex through last,
    // inclusive. For example, last 28 gives every entry up to and including table index 28.
    static std::vector<uint32_t> Sequence(size_t last) {
        std::vector<uint32_t> p;
        for (size_t i = kFirstWritePropertyIndex; i <= last; ++i) p.push_back(TrendLogPropertyTable[i]);
        return p;
    }

    // Writes, with the invariants every outcome keeps.
    int Write(uint32_t index) {
        // Turns the writer's bool into 0 for success and 1 for failure.
        int r = WriteTrendLog(ctx, index) ? 0 : 1;
        // Whatever the outcome, no transaction may be left open, and the table must hold exactly
        // one entry, for the written index.
        EXPECT_FALSE(AnyTransaction());
        EXPECT_EQ(ctx.TrendLogTable.count, 1u);
        EXPECT_EQ(ctx.TrendLogTable.entry[0].instance, index);
        return r;
    }
};

TEST_F(WriteTest, EveryPropertyInTableOrderToTheInstanceOfTheIndex) {
    struct Case {
        uint32_t data_type;
        size_t last;
    };
    for (const Case c : {Case{kHysteresisPresent | kLimitLow | 1, 28}, Case{kHysteresisPresent, 28}, Case{1, 27}}) {
        SCOPED_TRACE(c.data_type);
        // Cleared so each case compares only its own requests and stored values.
        device_.requests.clear();
        device_.logs.clear();
        ctx.TrendLogSettings.DataType = c.data_type;
        ASSERT_EQ(Write(5), 0);
        EXPECT_FALSE(ctx.CommandError);
        EXPECT_EQ(PropertiesWritten(), Sequence(c.last));
        for (const test::DeviceRequest& r : device_.requests) EXPECT_EQ(r.instance, 5u);
        // The controller holds the very values the section carries.
        std::map<uint32_t, test::Bytes> expected = test::PropertiesOf(ctx.TrendLogSettings, 5);
        // Each property the device holds for instance 5 must equal the encoding of the same
        // property from the section.
        for (const auto& [property, values] : device_.logs[5]) EXPECT_EQ(values, expected[property]) << property;
        if (c.last == 27) {
            // The bare data type stops one entry short, so property 10015 never reaches the
            // device.
            EXPECT_EQ(device_.logs[5].count(10015), 0u);
        }
    }
}

TEST_F(WriteTest, TrendLogsGoToInstancesInTextOrder) {
    for (uint32_t i = 0; i < 8; ++i) ASSERT_EQ(Write(i), 0);
    ASSERT_EQ(device_.requests.size(), 8u * 27u);
    // With 27 requests per trend log, request k belongs to instance k / 27. For example, request
    // 30 goes to instance 1.
    for (size_t k = 0; k < device_.requests.size(); ++k) EXPECT_EQ(device_.requests[k].instance, k / 27);
}

TEST_F(WriteTest, RefusalEndsTheWriteAfterThePropertiesBefore) {
    for (Answer refusal : {Answer::kError, Answer::kReject, Answer::kAbort}) {
        SCOPED_TRACE(static_cast<int>(refusal));
        // A fresh device each round, so requests and logs from the previous refusal do not carry
        // over.
        device_ = test::FakeTrendLogDevice{};
        device_.property[28] = refusal;
        EXPECT_NE(Write(0), 0);
        // Object-name goes first and property 28 second. A refusal of 28 ends the write there, so
        // nothing after it is requested.
        EXPECT_EQ(PropertiesWritten(), (std::vector<uint32_t>{77, 28}));
        EXPECT_EQ(device_.logs[0][77], test::PropertiesOf(ctx.TrendLogSettings, 0)[77]);  // object-name stays written
        EXPECT_TRUE(ctx.CommandError);
    }
}

TEST_F(WriteTest, SilentDeviceFailsAfterTheRetries) {
    for (int answers : {0, 10}) {
        SCOPED_TRACE(answers);
        device_ = test::FakeTrendLogDevice{};
        // The fake answers this many requests and then stays silent.
        device_.answers_left = answers;
        EXPECT_NE(Write(0), 0);
        const size_t n = static_cast<size_t>(answers);
        ASSERT_EQ(device_.requests.size(), n + 4);  // the request and three retries
        for (size_t i = n; i < n + 4; ++i) {
            // After n answered requests, the next property, table entry kFirstWritePropertyIndex +
            // n, is sent four times under one invoke ID. With 10 answers, that is requests 10 to
            // 13.
            EXPECT_EQ(device_.requests[i].property, TrendLogPropertyTable[kFirstWritePropertyIndex + n]);
            EXPECT_EQ(device_.requests[i].invoke_id, device_.requests[n].invoke_id);
        }
    }
}

TEST_F(WriteTest, RequestThatCannotBeSentFails) {
    // An unbound device.
    bacnet::ClearAddressCache();
    EXPECT_NE(Write(0), 0);
    EXPECT_TRUE(device_.requests.empty());

    // A name too long for the device's APDU: object-name is the first property.
    bacnet::AddAddress(device_.instance, 480, test::DeviceAddress());
    // A 470-character name does not fit a request to a device bound with 480 as its limit, so even
    // the first request is never sent.
    SetText(ctx.TrendLogSettings.Name, std::string(470, 'n').c_str());
    EXPECT_NE(Write(0), 0);
    EXPECT_TRUE(device_.requests.empty());

    // Short enough, the same device takes the whole trend log.
    SetText(ctx.TrendLogSettings.Name, std::string(400, 'n').c_str());
    EXPECT_EQ(Write(0), 0);
    EXPECT_EQ(device_.requests.size(), 27u);
}

TEST_F(WriteTest, StaleDatagramsAreDrainedFirst) {
    // An Error for every invoke ID, left over from an earlier command.
    for (int id = 1; id <= 255; ++id) {
        // One stale datagram waits for each invoke ID from 1 to 255. Any ID the writer picks would
        // match one of them, so the write succeeds only if the queue is emptied before the first
        // request goes out.
        test::Queue({0x50, static_cast<uint8_t>(id), bacnet::kServiceWriteProperty, 0x91, 0x02, 0x91, 0x25});
    }
    EXPECT_EQ(Write(0), 0);
    EXPECT_EQ(device_.requests.size(), 27u);
}

}  // namespace
}  // namespace tw::trendlog
