// The fixed parts of confirmed-service PDUs, byte for byte, and the
// ReadProperty request decoder against the requests a server may receive.
#include <gtest/gtest.h>

#include <vector>

#include "bacnet/limits.h"
#include "bacnet/reply_codec.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;

// Since every encoder returns 0 when it refuses, a refusal compares as an empty vector and fails
// the expectation visibly.
Bytes Written(uint8_t* buf, size_t n) { return Bytes(buf, buf + n); }

// Each encoder returns the count of octets it wrote. The expected vectors fix the argument order:
// the invoke ID comes before the service, reason or error octet, so EncodeSimpleAck(b, sizeof b,
// 7, 15) writes 0x20, then 7, then 15.
TEST(ReplyCodec, FixedHeadersAndAnswers) {
    uint8_t b[32];
    EXPECT_EQ(Written(b, EncodeConfirmedRequestHeader(b, sizeof b, 0x11, 14)), (Bytes{0x00, 0x05, 0x11, 14}));
    EXPECT_EQ(Written(b, EncodeSimpleAck(b, sizeof b, 7, 15)), (Bytes{0x20, 7, 15}));
    EXPECT_EQ(Written(b, EncodeComplexAckHeader(b, sizeof b, 9, 18)), (Bytes{0x30, 9, 18}));
    EXPECT_EQ(Written(b, EncodeRejectPdu(b, sizeof b, 3, 9)), (Bytes{0x60, 3, 9}));
    EXPECT_EQ(Written(b, EncodeAbortPdu(b, sizeof b, 4, 4)), (Bytes{0x71, 4, 4}));
    // Error: class object (1), code unknown-object (31), as application Enumerated.
    EXPECT_EQ(Written(b, EncodeErrorPdu(b, sizeof b, 5, 12, 1, 31)), (Bytes{0x50, 5, 12, 0x91, 1, 0x91, 31}));
    // The header-only error form stops after the service octet and leaves the class and code
    // values for the caller to append.
    EXPECT_EQ(Written(b, EncodeErrorPduHeader(b, sizeof b, 5, 18)), (Bytes{0x50, 5, 18}));
}

// A short capacity or a null buffer must give 0, never a partial count.
TEST(ReplyCodec, NothingWrittenWhenItDoesNotFit) {
    uint8_t b[8];
    EXPECT_EQ(EncodeConfirmedRequestHeader(b, 3, 1, 12), 0u);
    EXPECT_EQ(EncodeSimpleAck(b, 2, 1, 15), 0u);
    EXPECT_EQ(EncodeRejectPdu(nullptr, 8, 1, 9), 0u);
    EXPECT_EQ(EncodeErrorPdu(b, 6, 1, 12, 1, 31), 0u);
    ReadPropertyRequest r{8, 1201, 77, kNoArrayIndex};
    // The whole-property acknowledgement header is 11 octets, so every capacity from 0 up to 8
    // (the array's size, to which cap is clamped) must be refused.
    for (size_t cap = 0; cap < 12; ++cap) EXPECT_EQ(EncodeReadPropertyAckHeader(b, cap < 8 ? cap : 8, 1, r), 0u);
}

// The service octet 12 comes from the function itself, not from the request. The array-index form
// differs only by two extra octets before the closing 0x3E.
TEST(ReplyCodec, ReadPropertyAckHeader) {
    uint8_t b[32];
    ReadPropertyRequest whole{8, 1201, 77, kNoArrayIndex};
    EXPECT_EQ(Written(b, EncodeReadPropertyAckHeader(b, sizeof b, 2, whole)),
              (Bytes{0x30, 2, 12, 0x0C, 0x02, 0x00, 0x04, 0xB1, 0x19, 77, 0x3E}));
    ReadPropertyRequest element{8, 1201, 76, 3};
    EXPECT_EQ(Written(b, EncodeReadPropertyAckHeader(b, sizeof b, 2, element)),
              (Bytes{0x30, 2, 12, 0x0C, 0x02, 0x00, 0x04, 0xB1, 0x19, 76, 0x29, 3, 0x3E}));
}

// Each bad case changes or drops one octet of a valid request. A nonzero result is the reject
// reason, and the decoded fields are checked only when the result is 0.
TEST(ReplyCodec, ReadPropertyRequests) {
    struct Case {
        const char* what;
        Bytes data;
        uint8_t reason;
        uint32_t array_index;
    };
    const Case cases[] = {
        {"whole property", {0x0C, 0x02, 0x00, 0x04, 0xB1, 0x19, 77}, 0, kNoArrayIndex},
        {"with an index", {0x0C, 0x02, 0x00, 0x04, 0xB1, 0x19, 76, 0x29, 0}, 0, 0},
        {"too short", {0x0C, 0x02, 0x00, 0x04, 0xB1, 0x19}, kRejectReasonMissingRequiredParameter, kNoArrayIndex},
        {"object tag wrong", {0x1C, 0x02, 0x00, 0x04, 0xB1, 0x19, 77}, kRejectReasonInvalidTag, kNoArrayIndex},
        {"property tag wrong", {0x0C, 0x02, 0x00, 0x04, 0xB1, 0x39, 77}, kRejectReasonInvalidTag, kNoArrayIndex},
        {"index cut short", {0x0C, 0x02, 0x00, 0x04, 0xB1, 0x19, 76, 0x2A, 0}, kRejectReasonInvalidTag, kNoArrayIndex},
        {"one octet more", {0x0C, 0x02, 0x00, 0x04, 0xB1, 0x19, 77, 0x00}, kRejectReasonTooManyArguments,
         kNoArrayIndex},
    };
    for (const Case& c : cases) {
        ReadPropertyRequest r;
        EXPECT_EQ(DecodeReadPropertyRequest(c.data.data(), c.data.size(), &r), c.reason) << c.what;
        if (c.reason == 0) {
            EXPECT_EQ(r.object_type, 8u) << c.what;
            EXPECT_EQ(r.instance, 1201u) << c.what;
            EXPECT_EQ(r.array_index, c.array_index) << c.what;
        }
    }
    ReadPropertyRequest r;
    // A null buffer with a nonzero length is refused as a missing parameter instead of being read.
    EXPECT_EQ(DecodeReadPropertyRequest(nullptr, 9, &r), kRejectReasonMissingRequiredParameter);
}

}  // namespace
}  // namespace tw::bacnet
