/*
 * Checks that EncodeWritePropertyRequest places caller-encoded values, copied unchanged, between
 * opening and closing tags after the header and the object and property identifiers. It also
 * checks that the encoder writes either the whole request or nothing.
 */
#include "bacnet/write_property.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/tag_walker.h"

namespace tw::bacnet {
namespace {

TEST(WritePropertyRequest, FramesTheValuesUnchanged) {
    const std::vector<uint8_t> values = test::Octets("74 00 54 4C 31  21 05");
    uint8_t out[64];
    size_t n = EncodeWritePropertyRequest(out, sizeof out, 0x2A, 20, 4194302, 10015, values.data(), values.size());
    // [0] trend-log 4194302, [1] 10015 in two octets, {3 values }3.
    EXPECT_EQ(test::Hex(out, n), "00052A0F0C053FFFFE1A271F3E7400544C3121053F");
}

TEST(WritePropertyRequest, RefusesWhatDoesNotFit) {
    const std::vector<uint8_t> values = test::Octets("11");
    uint8_t probe[64];
    const size_t full = EncodeWritePropertyRequest(probe, sizeof probe, 0, 20, 1, 85, values.data(), values.size());
    // 4 header octets, 5 for the object identifier, 2 for the property, then the opening tag, one
    // value octet and the closing tag: 14 in all.
    ASSERT_EQ(full, 4u + 5 + 2 + 1 + 1 + 1);
    // Each shorter capacity returns 0 and leaves every octet from cap onward untouched.
    for (size_t cap = 0; cap < full; ++cap) {
        std::vector<uint8_t> out(full + 4, 0xEE);
        EXPECT_EQ(EncodeWritePropertyRequest(out.data(), cap, 0, 20, 1, 85, values.data(), values.size()), 0u) << cap;
        for (size_t i = cap; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "cap " << cap;
    }
    EXPECT_EQ(EncodeWritePropertyRequest(nullptr, 64, 0, 20, 1, 85, values.data(), values.size()), 0u);
}

}  // namespace
}  // namespace tw::bacnet
