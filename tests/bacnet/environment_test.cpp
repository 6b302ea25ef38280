// Start-up from the environment: numbers with base detection, truncation to
// the width of each setting, defaults, and the BBMD registration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/environment_check.h"
#include "support/fake_socket.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"
#include "support/environment_shim.h"

namespace tw::bacnet {
namespace {

// The variables these tests touch. SetUp clears each one and TearDown restores it, so the runner's
// own environment neither leaks in nor is lost.
const char* const kVariables[] = {
    "BACNET_IP_PORT",     "BACNET_IFACE",      "BACNET_APDU_TIMEOUT",    "BACNET_APDU_RETRIES", "BACNET_INVOKE_ID",
    "BACNET_BBMD_ADDRESS", "BACNET_BBMD_PORT", "BACNET_BBMD_TIMETOLIVE", "BACNET_BBMD_ENABLE",
};

struct Setting {
    const char* name;
    const char* value;
};

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = getenv(name);
            // The value is copied into a std::string because a later setenv or unsetenv may
            // overwrite what getenv returned.
            saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
            unsetenv(name);
        }
        setenv("BACNET_IFACE", "127.0.0.2", 1);
        InstallFakeSockets();
        ResetDatalink();
        ResetStackSettings();
        FakeSockets().adapters = {{ParseDottedAddress("127.0.0.1"), ParseDottedAddress("255.0.0.0"), true, true}};
    }
    // Each variable goes back to the state it had before SetUp, either set to its old value or
    // unset.
    void TearDown() override {
        ResetDatalink();
        RemoveFakeSockets();
        ResetStackSettings();
        for (const Saved& s : saved_) {
            if (s.set) {
                setenv(s.name, s.value.c_str(), 1);
            } else {
                unsetenv(s.name);
            }
        }
    }

    // Runs ReadEnvironment with these variables; keeps its error stream.
    bool Run(std::initializer_list<Setting> settings) {
        // Variables stay set after the call until TearDown, so a loop that varies them per case
        // must unset them itself.
        for (const Setting& s : settings) setenv(s.name, s.value, 1);
        // Stderr is captured only around ReadEnvironment, so err holds just what that call wrote.
        testing::internal::CaptureStderr();
        bool ok = ReadEnvironment();
        err = testing::internal::GetCapturedStderr();
        return ok;
    }

    // Port of the first fake socket, turned from network to host order. at() throws if nothing was
    // bound.
    uint16_t BoundPort() const { return PortToHost(FakeSockets().sockets.at(0).port); }

    std::string err;

private:
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved_;
};

TEST_F(EnvironmentTest, DefaultsWithoutVariables) {
    ASSERT_TRUE(Run({}));
    // 47808 is the port used when no variable is set.
    EXPECT_EQ(BoundPort(), 47808);
    EXPECT_EQ(g_stack.datalink.own_address, ParseDottedAddress("127.0.0.2"));
    EXPECT_EQ(g_stack.datalink.broadcast_address, ParseDottedAddress("127.255.255.255"));
    EXPECT_EQ(g_stack.settings.ApduTimeout, 3000);
    EXPECT_EQ(g_stack.settings.ApduRetries, 3);
    EXPECT_EQ(g_stack.settings.FirstInvokeId, 1);
    EXPECT_FALSE(g_stack.datalink.bbmd_duties);
    EXPECT_EQ(g_stack.datalink.bbmd_port, 0);
    EXPECT_TRUE(FakeSockets().sent.empty());
    EXPECT_EQ(err, "");
}

// 0xBAC1 is read as hex, giving 47809. The leading 0 in 0137300 makes it octal, giving 48832.
// 113345 is above 65535 and keeps its low 16 bits: 113345 - 65536 = 47809.
TEST_F(EnvironmentTest, PortIsReadWithBaseDetectionAndCutTo16Bits) {
    struct Case {
        const char* text;
        uint16_t port;
    } cases[] = {
        {"0xBAC1", 47809}, {"47810", 47810}, {"0137300", 48832}, {"113345", 47809}, {"80", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Datalink and fake sockets are reset per case, so sockets.at(0) is this run's socket.
        ResetDatalink();
        InstallFakeSockets();
        ASSERT_TRUE(Run({{"BACNET_IP_PORT", c.text}}));
        EXPECT_EQ(BoundPort(), c.port);
    }
}

TEST_F(EnvironmentTest, TransactionSettingsAreCutToTheirWidth) {
    ASSERT_TRUE(Run({{"BACNET_APDU_TIMEOUT", "70000"}, {"BACNET_APDU_RETRIES", "0x105"}, {"BACNET_INVOKE_ID", "0x1FF"}}));
    // 70000 keeps its low 16 bits (4464), 0x105 keeps its low octet (5) and 0x1FF gives 255. Only
    // the timeout is echoed to stderr, ending in CR LF.
    EXPECT_EQ(g_stack.settings.ApduTimeout, 70000 & 0xFFFF);
    EXPECT_EQ(g_stack.settings.ApduRetries, 5);
    EXPECT_EQ(g_stack.settings.FirstInvokeId, 255);
    EXPECT_EQ(err, "BACNET_APDU_TIMEOUT=70000\r\n");
}

TEST_F(EnvironmentTest, StartUpRefusesValuesOutOfRangeNamingTheVariable) {
    // ReadEnvironment cuts to the field's width; start-up checks the ranges
    // first, so that -5 ms or 1000 retries never become a setting.
    struct Case {
        const char* name;
        const char* text;
        bool ok;
    } cases[] = {
        {"BACNET_APDU_TIMEOUT", "100", true},    {"BACNET_APDU_TIMEOUT", "60000", true},
        {"BACNET_APDU_TIMEOUT", "0xEA60", true}, {"BACNET_APDU_TIMEOUT", "99", false},
        {"BACNET_APDU_TIMEOUT", "-5", false},    {"BACNET_APDU_TIMEOUT", "70000", false},
        {"BACNET_APDU_TIMEOUT", "", false},      {"BACNET_APDU_TIMEOUT", "3000ms", false},
        {"BACNET_APDU_RETRIES", "0", true},      {"BACNET_APDU_RETRIES", "10", true},
        {"BACNET_APDU_RETRIES", "11", false},    {"BACNET_APDU_RETRIES", "1000", false},
        {"BACNET_IP_PORT", "1", true},           {"BACNET_IP_PORT", "0xBAC0", true},
        {"BACNET_IP_PORT", "0", false},          {"BACNET_IP_PORT", "65536", false},
        {"BACNET_IP_PORT", "abc", false},
        {"BACNET_BBMD_TIMETOLIVE", "1", true},   {"BACNET_BBMD_TIMETOLIVE", "65535", true},
        {"BACNET_BBMD_TIMETOLIVE", "-5", false}, {"BACNET_BBMD_TIMETOLIVE", "0", false},
        {"BACNET_BBMD_TIMETOLIVE", "65536", false},
    };
    // The rows bracket each range: timeout 100 to 60000, retries 0 to 10, port 1 to 65535 and time
    // to live 1 to 65535. A sign, empty text and trailing letters are refused as well.
    char why[160];
    EXPECT_TRUE(CheckEnvironment(why, sizeof why));  // nothing set
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
#ifdef _WIN32
        if (c.text[0] == '\0') continue;  // Windows holds no variable with an empty value
#endif
        setenv(c.name, c.text, 1);
        // Cleared so that a message left by an earlier case cannot pass the prefix check.
        why[0] = '\0';
        EXPECT_EQ(CheckEnvironment(why, sizeof why), c.ok);
        if (!c.ok) {
            // The message must begin with the variable's name followed by this phrase.
            EXPECT_EQ(std::string(why).rfind(std::string(c.name) + " must be a whole number from ", 0), 0u) << why;
        }
        // Unset so that each case is checked on its own.
        unsetenv(c.name);
    }
}

TEST_F(EnvironmentTest, InvokeIdWhoseLowBitsAreZeroStartsAtOne) {
    for (const char* text : {"256", "0", "0x300"}) {
        SCOPED_TRACE(text);
        ResetDatalink();
        InstallFakeSockets();
        ResetStackSettings();
        // 77 shows that the run sets the id rather than leaving the value it found.
        g_stack.settings.FirstInvokeId = 77;
        ASSERT_TRUE(Run({{"BACNET_INVOKE_ID", text}}));
        // 256, 0 and 0x300 all have a zero low octet, and such an id is replaced by 1.
        EXPECT_EQ(g_stack.settings.FirstInvokeId, 1);
    }
}

TEST_F(EnvironmentTest, BbmdDutiesOnlyWithEnableOne) {
    struct Case {
        const char* text;
        bool duties;
    } cases[] = {{"1", true}, {"0", false}, {"yes", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ResetDatalink();
        InstallFakeSockets();
        // Only the exact text "1" turns duties on.
        ASSERT_TRUE(Run({{"BACNET_BBMD_ENABLE", c.text}}));
        EXPECT_EQ(g_stack.datalink.bbmd_duties, c.duties);
    }
}

// A BBMD that answers every registration with this BVLC-Result code.
uint16_t bbmd_answer = kBvlcSuccessfulCompletion;
// Answers only a send of at least two octets whose function octet is register-foreign-device. The
// reply is a six-octet BVLC-Result (type 0x81, function 0x00, length 6, then the code high octet
// first). It is queued from the address and port the registration went to, so it appears to come
// from the BBMD.
void AnswerRegistration(const FakeDatagram& sent) {
    if (sent.data.size() < 2 || sent.data[1] != kBvlcRegisterForeignDevice) return;
    const uint8_t result[] = {0x81, 0x00, 0x00, 0x06, static_cast<uint8_t>(bbmd_answer >> 8),
                              static_cast<uint8_t>(bbmd_answer)};
    FakeQueueDatagram(sent.address, sent.port, result, sizeof result);
}

TEST_F(EnvironmentTest, RegistersWithTheNamedBbmd) {
    struct Case {
        const char* port;      // nullptr: not set
        const char* ttl;       // nullptr: not set
        uint16_t sent_port;
        uint16_t sent_ttl;
        const char* message;
    } cases[] = {
        {nullptr, nullptr, 47808, 60000, "Registering with BBMD at 127.0.30.1:47808 for 60000 seconds\n"},
        {"0xBAC2", "300", 47810, 300, "Registering with BBMD at 127.0.30.1:47810 for 300 seconds\n"},
        {"70000", "70000", 47808, 65535, "Registering with BBMD at 127.0.30.1:47808 for 65535 seconds\n"},
        {nullptr, "1", 47808, 1, "Registering with BBMD at 127.0.30.1:47808 for 1 seconds\n"},
    };
    // Defaults are port 47808 and 60000 seconds. A port of 70000 falls back to 47808 instead of
    // being cut to 16 bits, and a time to live of 70000 is held at 65535.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ResetDatalink();
        InstallFakeSockets();
        // Reset per case so that a code from another test does not carry over.
        bbmd_answer = kBvlcSuccessfulCompletion;
        FakeSockets().on_send = AnswerRegistration;
        // Both are unset first because Run leaves the values of earlier cases set.
        unsetenv("BACNET_BBMD_PORT");
        unsetenv("BACNET_BBMD_TIMETOLIVE");
        if (c.port != nullptr) setenv("BACNET_BBMD_PORT", c.port, 1);
        if (c.ttl != nullptr) setenv("BACNET_BBMD_TIMETOLIVE", c.ttl, 1);
        ASSERT_TRUE(Run({{"BACNET_BBMD_ADDRESS", "127.0.30.1"}}));
        EXPECT_EQ(err, c.message);
        ASSERT_EQ(FakeSockets().sent.size(), 1u);
        const FakeDatagram& d = FakeSockets().sent[0];
        EXPECT_EQ(d.address, ParseDottedAddress("127.0.30.1"));
        EXPECT_EQ(PortToHost(d.port), c.sent_port);
        // The registration is BVLC type 0x81, function 0x05 and length 6, followed by the time to
        // live, high octet first.
        EXPECT_EQ(d.data, (std::vector<uint8_t>{0x81, 0x05, 0x00, 0x06, static_cast<uint8_t>(c.sent_ttl >> 8),
                                                static_cast<uint8_t>(c.sent_ttl)}));
        // Foreign-device mode from the moment of sending.
        EXPECT_EQ(g_stack.datalink.bbmd_address, ParseDottedAddress("127.0.30.1"));
        EXPECT_EQ(PortToHost(g_stack.datalink.bbmd_port), c.sent_port);
    }
}

TEST_F(EnvironmentTest, BbmdTroubleIsSaidOnceAndStartupGoesOn) {
    const std::string registering = "Registering with BBMD at 127.0.30.1:47808 for 60000 seconds\n";
    struct Case {
        const char* name;
        bool answers;
        uint16_t code;
        const char* said;
    } cases[] = {
        {"accepted", true, kBvlcSuccessfulCompletion, ""},
        {"refused", true, kBvlcRegisterForeignDeviceNak, "BBMD 127.0.30.1:47808 refused the registration (NAK 0x0030)\n"},
        {"silent", false, 0, "BBMD 127.0.30.1:47808 did not answer the registration within 3000 ms\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDatalink();
        InstallFakeSockets();
        // The fake clock runs forward while the stack waits, so the silent case ends after 3000 ms
        // of fake time without any real waiting.
        FakeSockets().advance_clock_on_idle_wait = true;
        bbmd_answer = c.code;
        FakeSockets().on_send = c.answers ? AnswerRegistration : nullptr;
        ASSERT_TRUE(Run({{"BACNET_BBMD_ADDRESS", "127.0.30.1"}}));
        // Each kind of trouble adds one line after the registering line, and an accepted
        // registration adds nothing.
        EXPECT_EQ(err, registering + c.said);
        // Foreign-device mode stays in force: broadcasts still go to the BBMD.
        EXPECT_EQ(g_stack.datalink.bbmd_address, ParseDottedAddress("127.0.30.1"));
        if (!c.answers) {
            EXPECT_EQ(FakeSockets().now_ms, 3000u);
        }
    }
}

TEST_F(EnvironmentTest, RefusedBroadcastDistributionIsSaidOnceAndOnlyFromTheBbmd) {
    FakeSockets().on_send = AnswerRegistration;
    bbmd_answer = kBvlcSuccessfulCompletion;
    ASSERT_TRUE(Run({{"BACNET_BBMD_ADDRESS", "127.0.30.1"}}));
    // A BVLC-Result carrying code 0x0060, the refusal that the expected message names.
    const uint8_t nak[] = {0x81, 0x00, 0x00, 0x06, 0x00, 0x60};
    testing::internal::CaptureStderr();
    uint8_t buf[1506];
    BacAddress source;
    FakeQueueDatagram(ParseDottedAddress("127.0.30.2"), PortToNetwork(47808), nak, sizeof nak);  // not the BBMD
    FakeQueueDatagram(ParseDottedAddress("127.0.30.1"), PortToNetwork(47809), nak, sizeof nak);  // not its port
    for (int i = 0; i < 3; ++i) {
        FakeQueueDatagram(ParseDottedAddress("127.0.30.1"), PortToNetwork(47808), nak, sizeof nak);
    }
    // Five datagrams are read with a zero wait, and none is delivered as data. Of the three from
    // the BBMD's address and port, only one line is said.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(DatalinkReceive(&source, buf, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "BBMD 127.0.30.1:47808 refused Distribute-Broadcast-To-Network (NAK 0x0060)\n");
}

TEST_F(EnvironmentTest, FailedRegistrationIsReportedAndStartupGoesOn) {
    // Every send fails, so the registration cannot go out, yet Run still returns true.
    FakeSockets().fail_send = true;
    ASSERT_TRUE(Run({{"BACNET_BBMD_ADDRESS", "127.0.30.1"}}));
    EXPECT_EQ(err,
              "Registering with BBMD at 127.0.30.1:47808 for 60000 seconds\n"
              "FAILED to Register with BBMD at 127.0.30.1 \n");
}

TEST_F(EnvironmentTest, UnresolvableBbmdSendsNothing) {
    // A name under .invalid never resolves, so no BBMD is set: bbmd_port stays 0, nothing is sent
    // and nothing is said.
    ASSERT_TRUE(Run({{"BACNET_BBMD_ADDRESS", "no-such-bbmd.invalid"}}));
    EXPECT_TRUE(FakeSockets().sent.empty());
    EXPECT_EQ(g_stack.datalink.bbmd_port, 0);
    EXPECT_EQ(err, "");
}

TEST_F(EnvironmentTest, DatalinkFailureStopsBeforeInvokeIdAndRegistration) {
    // The first bind fails with the given error code.
    FakeSockets().fail_bind_at = 0;
    FakeSockets().error_code = 10049;  // cannot assign requested address
    EXPECT_FALSE(Run({{"BACNET_INVOKE_ID", "9"}, {"BACNET_BBMD_ADDRESS", "127.0.30.1"}}));
    EXPECT_EQ(err, "bip: failed to bind to 127.0.0.2 port 47808\n");
    // The invoke id keeps its default 1 and nothing is sent, so a failed bind stops the run before
    // the invoke id and the registration are applied.
    EXPECT_EQ(g_stack.settings.FirstInvokeId, 1);
    EXPECT_TRUE(FakeSockets().sent.empty());
}

}  // namespace
}  // namespace tw::bacnet
