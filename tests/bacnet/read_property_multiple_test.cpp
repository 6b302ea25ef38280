// Decoding of ReadPropertyMultiple-ACKs into ReadAccessSpec lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bacnet/client_services.h"
#include "support/tag_walker.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Octets;

// A reply as the outcome hooks hold it: allocated, freed as a whole.
struct Reply {
    ReadAccessSpec* first = new ReadAccessSpec{};
    int result = 0;
    explicit Reply(const Bytes& in) { result = DecodeReadPropertyMultipleAck(in.data(), in.size(), first); }
    ~Reply() { FreeReadAccessSpecs(first); }
};

// Trend log 1: present-value {Real 1.0}, element 2 of property 131 {U5};
// device 99: object-name {"ABC"}.
const std::string kTrendLogResult = "0C05000001 1E  2955 4E 443F800000 4F  2983 3902 4E 2105 4F  1F";
const std::string kDeviceResult = "0C02000063 1E  294D 4E 7400414243 4F  1F";
const std::string kTwoObjects = kTrendLogResult + kDeviceResult;

// Trend log 1: event-time-stamps (130) holds three BACnetTimeStamps, the
// last a date-time nested one level deeper; object-name follows.
TEST(ReadPropertyMultipleAck, ConstructedValuesAreSteppedOver) {
    const std::string hex =
        "0C05000001 1E  2982 4E 0E0C000000000F 1905 2EA473010203B4010203042F 4F  294D 4E 7400414243 4F  1F";
    Bytes in = Octets(hex);
    Reply r(in);
    ASSERT_EQ(r.result, static_cast<int>(in.size()));
    const PropertyReference* stamps = r.first->properties;
    ASSERT_NE(stamps, nullptr);
    EXPECT_EQ(stamps->property, 130u);
    EXPECT_FALSE(stamps->has_error);
    // The plain context value between the constructed ones is kept.
    ASSERT_NE(stamps->value, nullptr);
    EXPECT_EQ(stamps->value->next, nullptr);
    const PropertyReference* name = stamps->next;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property, 77u);
    ASSERT_NE(name->value, nullptr);
    EXPECT_EQ(name->value->tag, kTagCharacterString);
}

TEST(ReadPropertyMultipleAck, DecodesEveryObjectAndProperty) {
    Bytes in = Octets(kTwoObjects);
    Reply r(in);
    ASSERT_EQ(r.result, static_cast<int>(in.size()));

    const ReadAccessSpec* log = r.first;
    EXPECT_EQ(log->object_type, 20u);
    EXPECT_EQ(log->object_instance, 1u);
    const PropertyReference* p = log->properties;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->property, 85u);
    EXPECT_EQ(p->array_index, kNoArrayIndex);
    EXPECT_FALSE(p->has_error);
    ASSERT_NE(p->value, nullptr);
    EXPECT_EQ(p->value->tag, kTagReal);
    EXPECT_EQ(p->value->value.real, 1.0f);
    EXPECT_EQ(p->value->next, nullptr);
    ASSERT_NE(p = p->next, nullptr);
    EXPECT_EQ(p->property, 131u);
    EXPECT_EQ(p->array_index, 2u);
    ASSERT_NE(p->value, nullptr);
    EXPECT_EQ(p->value->value.unsigned_value, 5u);
    EXPECT_EQ(p->next, nullptr);

    const ReadAccessSpec* device = log->next;
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->object_type, 8u);
    EXPECT_EQ(device->object_instance, 99u);
    ASSERT_NE(device->properties, nullptr);
    const AppValue* name = device->properties->value;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name->value.character_string.value, name->value.character_string.length), "ABC");
    EXPECT_EQ(device->next, nullptr);
}

TEST(ReadPropertyMultipleAck, AccessErrorGivesClassAndCodeWithoutValues) {
    // present-value {U7}; property 10003 fails with property / unknown-property.
    Bytes in = Octets("0C05000001 1E 2955 4E 2107 4F 2A2713 5E 9102 9120 5F 1F");
    Reply r(in);
    ASSERT_EQ(r.result, static_cast<int>(in.size()));
    const PropertyReference* p = r.first->properties;
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->has_error);
    ASSERT_NE(p = p->next, nullptr);
    EXPECT_EQ(p->property, 10003u);
    EXPECT_TRUE(p->has_error);
    EXPECT_EQ(p->error_class, 2u);
    EXPECT_EQ(p->error_code, 32u);
    EXPECT_EQ(p->value, nullptr);
}

TEST(ReadPropertyMultipleAck, ContextTaggedValuesFollowTheirProperty) {
    // log-device-object-property: [0] analog input 3, [1] present-value.
    Bytes in = Octets("0C05000001 1E 2984 4E 0C00000003 1955 4F 1F");
    Reply r(in);
    ASSERT_EQ(r.result, static_cast<int>(in.size()));
    const AppValue* v = r.first->properties->value;
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->context_specific);
    EXPECT_EQ(v->tag, kTagObjectId);
    EXPECT_EQ(v->value.object_id.instance, 3u);
    ASSERT_NE(v = v->next, nullptr);
    EXPECT_EQ(v->context_tag, 1);
    EXPECT_EQ(v->tag, kTagEnumerated);
    EXPECT_EQ(v->value.enumerated, 85u);
}

TEST(ReadPropertyMultipleAck, StopsBeforeAnObjectResultWithoutItsTags) {
    struct Case {
        const char* hex;
        int result;  // octets used
    } cases[] = {
        {"", 0},
        {"1E 2955 4E 2107 4F 1F", 0},                           // no [0]
        {"0C05000001 2955 4E 2107 4F 1F", 0},                   // no opening tag 1
        {"0C05000001 1E 2955 4E 2107 4F 1F 0C05000002", 13},  // second object cut after [0]
        {"0C05000001 1E 2955 4E 2107 4F 1F 00 00", 13},         // trailing octets
    };
    for (const Case& c : cases) {
        Bytes in = Octets(c.hex);
        Reply r(in);
        EXPECT_EQ(r.result, c.result) << c.hex;
        EXPECT_EQ(r.first->next, nullptr) << c.hex;
    }
}

TEST(ReadPropertyMultipleAck, BrokenPropertyResultsGiveMinusOne) {
    const char* cases[] = {
        "0C05000001 1E 2955 4E 2107 4F",              // no closing tag 1
        "0C05000001 1E 2955 4E 2107 1F",              // no closing tag 4
        "0C05000001 1E 2955 2107 1F",                 // neither {4 nor {5
        "0C05000001 1E 4E 2107 4F 1F",                // no [2]
        "0C05000001 1E 2955 4E C20001 4F 1F",         // object identifier of two octets
        "0C05000001 1E 2955 4E 2E 3F 4F 1F",          // nested value closed by another tag
        "0C05000001 1E 2955 5E 9102 5F 1F",           // error code missing
        "0C05000001 1E 2955 5E 9102 9500 5F 1F",      // error code of five octets
        "0C05000001 1E 2955 5E 9102 9120 1F",         // no closing tag 5
    };
    for (const char* hex : cases) {
        Bytes in = Octets(hex);
        Reply r(in);
        EXPECT_EQ(r.result, -1) << hex;
    }
}

TEST(ReadPropertyMultipleAck, WhatWasBuiltBeforeAFailureStaysLinked) {
    Bytes in = Octets("0C05000001 1E 2955 4E 2107 4F 1F  0C05000002 1E 2955 4E 2107 C20001 4F 1F");
    Reply r(in);
    EXPECT_EQ(r.result, -1);
    ASSERT_NE(r.first->properties, nullptr);
    ASSERT_NE(r.first->next, nullptr);
    EXPECT_EQ(r.first->next->object_instance, 2u);
    ASSERT_NE(r.first->next->properties, nullptr);
    ASSERT_NE(r.first->next->properties->value, nullptr);  // the good value before the bad one
    EXPECT_EQ(r.first->next->properties->value->next, nullptr);
}

TEST(ReadPropertyMultipleAck, EveryTruncationStaysInsideTheInput) {
    // Sizes are exact, so ASan reports any read past the end; the Reply frees
    // whatever was built, so any leak shows too.
    Bytes whole = Octets(kTwoObjects);
    const int first_object = static_cast<int>(Octets(kTrendLogResult).size());
    for (size_t len = 0; len < whole.size(); ++len) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<long>(len));
        Reply r(cut);
        if (len < static_cast<size_t>(first_object)) {
            EXPECT_LE(r.result, 0) << len;
        } else {
            EXPECT_TRUE(r.result == first_object || r.result == -1) << len << " gave " << r.result;
        }
    }
}

}  // namespace
}  // namespace tw::bacnet
