/*
 * Checks the three name tables and the two lookups built on them. PairsOf walks a table up to its
 * entry with null text, and the table test compares counts, value sets and repeats against fixed
 * lists. EnumText turns a value into its table text. For an unlisted value it returns a reserved
 * text or a vendor text, depending on where the value falls against the threshold passed in.
 * EnumValue goes the other way, matching whole names without regard to case and writing its output
 * only on success; a round-trip loop ties the two together for every named value.
 */
#include "bacnet/enum_text.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace tw::bacnet {
namespace {

// Stops at the first entry whose text is null, so each table has to end with such an entry.
std::vector<EnumPair> PairsOf(const EnumPair* table) {
    std::vector<EnumPair> pairs;
    for (const EnumPair* p = table; p->text != nullptr; ++p) pairs.push_back(*p);
    return pairs;
}

// Converts to unsigned char before tolower, because passing a negative char is undefined.
std::string Lower(const char* s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}

// Values that occur more than once, and names that occur more than once
// when letter case is ignored.
void Duplicates(const EnumPair* table, std::set<uint32_t>* values, std::set<std::string>* names) {
    std::map<uint32_t, int> value_count;
    std::map<std::string, int> name_count;
    for (const EnumPair& p : PairsOf(table)) {
        // A key enters the set on its second sighting only, so a third copy adds nothing. The sets
        // are added to, never cleared, so callers clear them between tables.
        if (++value_count[p.value] == 2) values->insert(p.value);
        if (++name_count[Lower(p.text)] == 2) names->insert(Lower(p.text));
    }
}

TEST(EnumTables, HoldTheStandardsValues) {
    auto objects = PairsOf(kObjectTypeNames);
    auto properties = PairsOf(kPropertyNames);
    auto units = PairsOf(kUnitsNames);
    // 55 object entries are the 54 values 0-54 less 31, plus the second lighting-output. 360
    // properties are the 387 values 0-386 less 28 holes, plus the repeated 311.
    ASSERT_EQ(objects.size(), 55u);
    ASSERT_EQ(properties.size(), 360u);
    ASSERT_EQ(units.size(), 190u);

    // Object types 0-54 without 31; lighting-output is the one name listed twice.
    std::set<uint32_t> object_values;
    for (const auto& p : objects) object_values.insert(p.value);
    for (uint32_t v = 0; v <= 54; ++v) EXPECT_EQ(object_values.count(v), v == 31 ? 0u : 1u) << v;

    // Property identifiers 0-386 with the holes of the revisions in use.
    const std::set<uint32_t> holes = {194, 198, 199, 200, 201, 202, 216, 217, 223, 224, 225, 236, 237, 238,
                                      239, 240, 241, 242, 243, 312, 313, 314, 315, 316, 322, 323, 324, 325};
    std::set<uint32_t> property_values;
    for (const auto& p : properties) property_values.insert(p.value);
    for (uint32_t v = 0; v <= 386; ++v) EXPECT_EQ(property_values.count(v), holes.count(v) ? 0u : 1u) << v;
    EXPECT_EQ(*property_values.rbegin(), 386u);

    // Every unit 0-189 exactly once.
    std::set<uint32_t> unit_values;
    for (const auto& p : units) unit_values.insert(p.value);
    EXPECT_EQ(unit_values.size(), 190u);
    EXPECT_EQ(*unit_values.rbegin(), 189u);

    // The only repeats are the two listed twice; no two names differ by case alone.
    std::set<uint32_t> values;
    std::set<std::string> names;
    Duplicates(kObjectTypeNames, &values, &names);
    EXPECT_EQ(values, (std::set<uint32_t>{54}));
    // Because no two names match when case is ignored, the case-blind EnumValue can never find two
    // values for one name.
    EXPECT_EQ(names, (std::set<std::string>{"lighting-output"}));
    values.clear();
    names.clear();
    Duplicates(kPropertyNames, &values, &names);
    EXPECT_EQ(values, (std::set<uint32_t>{311}));
    EXPECT_EQ(names, (std::set<std::string>{"user-information-reference"}));
    values.clear();
    names.clear();
    Duplicates(kUnitsNames, &values, &names);
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(names.empty());
}

TEST(EnumText, NamesAsTheStandardSpellsThem) {
    const struct {
        const EnumPair* table;
        uint32_t value;
        const char* text;
    } cases[] = {
        {kObjectTypeNames, 0, "analog-input"},
        {kObjectTypeNames, 20, "trend-log"},
        {kObjectTypeNames, 30, "access-door"},
        {kObjectTypeNames, 54, "lighting-output"},
        {kPropertyNames, 0, "acked-transitions"},
        {kPropertyNames, 18, "(deleted in 135-2001)"},
        {kPropertyNames, 22, "COV-increment"},
        {kPropertyNames, 51, "issue-confirmednotifications"},
        {kPropertyNames, 73, "number-of-APDU-retries"},
        {kPropertyNames, 85, "present-value"},
        {kPropertyNames, 132, "log-device-object-property"},
        {kPropertyNames, 311, "user-information-reference"},
        {kPropertyNames, 386, "egress-active"},
        {kUnitsNames, 0, "square-meters"},
        {kUnitsNames, 62, "degrees-celsius"},
        {kUnitsNames, 63, "degrees-kelvin"},
        {kUnitsNames, 95, "no-units"},
        {kUnitsNames, 117, "btus_per-pound"},
        {kUnitsNames, 141, "watts-per-square-meter-degree-kelvin"},
        {kUnitsNames, 142, "cubic-feet-per-second"},
        {kUnitsNames, 181, "degrees-Kelvin-per-hour"},
        {kUnitsNames, 189, "watts-per-meter-per-degree-Kelvin"},
    };
    // The threshold 1000 lies above every listed value. Texts are compared exactly, case and
    // punctuation included.
    for (const auto& c : cases) EXPECT_STREQ(EnumText(c.table, c.value, 1000), c.text) << c.value;
}

TEST(EnumText, UnnamedValuesReadAsReservedOrProprietary) {
    const char* reserved = "Reserved for Use by ASHRAE";
    const char* vendor = "Vendor Proprietary Value";
    // For object types 127 is reserved and 128 is vendor, so the threshold falls between them.
    // Properties split at 511/512 and units at 255/256.
    EXPECT_STREQ(EnumText(kObjectTypeNames, 31, kObjectTypeProprietaryFrom), reserved);
    EXPECT_STREQ(EnumText(kObjectTypeNames, 127, kObjectTypeProprietaryFrom), reserved);
    EXPECT_STREQ(EnumText(kObjectTypeNames, 128, kObjectTypeProprietaryFrom), vendor);
    EXPECT_STREQ(EnumText(kObjectTypeNames, 200, kObjectTypeProprietaryFrom), vendor);
    EXPECT_STREQ(EnumText(kPropertyNames, 243, kPropertyProprietaryFrom), reserved);
    EXPECT_STREQ(EnumText(kPropertyNames, 511, kPropertyProprietaryFrom), reserved);
    EXPECT_STREQ(EnumText(kPropertyNames, 512, kPropertyProprietaryFrom), vendor);
    EXPECT_STREQ(EnumText(kPropertyNames, 600, kPropertyProprietaryFrom), vendor);
    EXPECT_STREQ(EnumText(kUnitsNames, 190, kUnitsProprietaryFrom), reserved);
    EXPECT_STREQ(EnumText(kUnitsNames, 255, kUnitsProprietaryFrom), reserved);
    EXPECT_STREQ(EnumText(kUnitsNames, 256, kUnitsProprietaryFrom), vendor);
    EXPECT_STREQ(EnumText(kUnitsNames, 0xFFFFFFFF, kUnitsProprietaryFrom), vendor);
    // With no table every value counts as unnamed, and only the threshold decides.
    EXPECT_STREQ(EnumText(nullptr, 5, 128), reserved);
    EXPECT_STREQ(EnumText(nullptr, 500, 128), vendor);
}

TEST(EnumValue, FindsNamesIgnoringCase) {
    const struct {
        const EnumPair* table;
        const char* text;
        uint32_t value;
    } cases[] = {
        {kPropertyNames, "present-value", 85},
        {kPropertyNames, "PRESENT-VALUE", 85},
        {kPropertyNames, "Present-Value", 85},
        {kPropertyNames, "cov-increment", 22},
        {kPropertyNames, "user-information-reference", 311},
        {kPropertyNames, "(deleted in 135-2001)", 18},
        {kUnitsNames, "degrees-celsius", 62},
        {kUnitsNames, "DEGREES-CELSIUS", 62},
        {kUnitsNames, "degrees-kelvin-per-hour", 181},
        {kUnitsNames, "WATTS-PER-METER-PER-DEGREE-KELVIN", 189},
        {kObjectTypeNames, "Lighting-Output", 54},
        {kObjectTypeNames, "TREND-LOG", 20},
    };
    for (const auto& c : cases) {
        // 99999 matches none of the expected values, so a call that reports success without
        // writing is caught.
        uint32_t value = 99999;
        EXPECT_TRUE(EnumValue(c.table, c.text, &value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // What a value prints as reads back to that value, for every named value.
    for (const EnumPair* table : {kObjectTypeNames, kPropertyNames, kUnitsNames}) {
        for (const EnumPair& p : PairsOf(table)) {
            uint32_t value = 0;
            // Values 54 and 311 each have two entries with the same name, so either entry reads
            // back to the same value.
            ASSERT_TRUE(EnumValue(table, EnumText(table, p.value, 1000), &value)) << p.text;
            EXPECT_EQ(value, p.value) << p.text;
        }
    }
}

TEST(EnumValue, UnknownNamesLeaveTheValueAlone) {
    // 12345 must survive every refused lookup below.
    uint32_t value = 12345;
    EXPECT_FALSE(EnumValue(kUnitsNames, "degrees-c", &value));
    EXPECT_FALSE(EnumValue(kUnitsNames, "degrees celsius", &value));  // blanks are not dashes here
    // A trailing blank, a shortened name and a plural are all refused, because matching covers the
    // whole name, not a prefix.
    EXPECT_FALSE(EnumValue(kPropertyNames, "present-value ", &value));
    EXPECT_FALSE(EnumValue(kPropertyNames, "", &value));
    EXPECT_FALSE(EnumValue(kObjectTypeNames, "analog-inputs", &value));
    EXPECT_FALSE(EnumValue(nullptr, "analog-input", &value));
    EXPECT_FALSE(EnumValue(kObjectTypeNames, nullptr, &value));
    EXPECT_EQ(value, 12345u);
}

}  // namespace
}  // namespace tw::bacnet
