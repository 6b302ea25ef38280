/*
 * Checks FloatText, which writes a float into a caller's buffer in fixed or general form. It keeps
 * the plain form when that form reads back to the same float, prints more digits when it does not,
 * and prints 0 for infinities and NaN. A seeded sweep over random bit patterns and edge values
 * then uses ReadsBackAs to check that every finite float comes back bit for bit in both forms.
 */
#include "transfer/float_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace tw::transfer {
namespace {

// The result goes straight into a std::string, so the test never keeps anything pointing into the
// stack buffer.
std::string Text(float value, FloatForm form) {
    char out[kFloatTextSize];
    return FloatText(value, form, out, sizeof out);
}

TEST(FloatTextTest, PlainFormWhenItReadsBack) {
    EXPECT_EQ(Text(0.1f, FloatForm::kFixed), "0.100000");
    EXPECT_EQ(Text(2.5f, FloatForm::kFixed), "2.500000");
    EXPECT_EQ(Text(-0.0f, FloatForm::kFixed), "-0.000000");
    EXPECT_EQ(Text(16777216.0f, FloatForm::kFixed), "16777216.000000");
    EXPECT_EQ(Text(20.0f, FloatForm::kGeneral), "20");
    EXPECT_EQ(Text(-0.001f, FloatForm::kGeneral), "-0.001");
    EXPECT_EQ(Text(1e-05f, FloatForm::kGeneral), "1e-05");
}

TEST(FloatTextTest, MoreDigitsWhenThePlainFormLosesTheValue) {
    // Six decimals would give 0.000123, which reads back as a different float, so digits are added
    // until the text reads back as 0.0001234f.
    EXPECT_EQ(Text(0.0001234f, FloatForm::kFixed), "0.0001234");
    EXPECT_EQ(Text(1e-7f, FloatForm::kFixed), "0.0000001");
    EXPECT_EQ(Text(0.000987654321f, FloatForm::kGeneral), "0.0009876543");
    // The general form's six significant digits give 123457, which is another float; eight digits,
    // 123456.79, are the fewest that read back.
    EXPECT_EQ(Text(123456.789f, FloatForm::kGeneral), "123456.79");
    // 16777217 has no float of its own and the literal rounds to 16777216 (2^24), so that is what
    // is printed and read back.
    EXPECT_EQ(Text(16777217.0f, FloatForm::kGeneral), "16777216");
}

TEST(FloatTextTest, NonFiniteValuesPrintAsZero) {
    // No text reads back as these: 0 keeps the file readable.
    EXPECT_EQ(Text(INFINITY, FloatForm::kFixed), "0");
    EXPECT_EQ(Text(-INFINITY, FloatForm::kGeneral), "0");
    EXPECT_EQ(Text(NAN, FloatForm::kGeneral), "0");
}

// Every finite float, from subnormals to the largest, comes back bit for bit,
// and the fixed form never carries an exponent (the number check refuses it).
TEST(FloatTextTest, EveryKindOfValueReadsBack) {
    // The fixed seed and linear congruential step make every run test the same sequence of bit
    // patterns after the edge values.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    // Holds the smallest normal and subnormal magnitudes, the largest finite values, a value just
    // under FLT_MIN, and 0.1 and 1/3, which have no exact binary form.
    const float edges[] = {FLT_MIN, FLT_MAX, -FLT_MAX, FLT_TRUE_MIN, -FLT_TRUE_MIN, 1.17549421e-38f, 3.0e38f, 0.1f,
                           1.0f / 3.0f};
    for (int i = 0; i < 3000; ++i) {
        float value = 0.0f;
        if (i < static_cast<int>(sizeof edges / sizeof edges[0])) {
            value = edges[i];
        } else {
            uint32_t bits = next();
            memcpy(&value, &bits, sizeof value);
            // Infinity and NaN patterns are skipped, because they print as 0 and cannot read back
            // as themselves.
            if (!std::isfinite(value)) continue;
        }
        const std::string fixed = Text(value, FloatForm::kFixed);
        const std::string general = Text(value, FloatForm::kGeneral);
        EXPECT_TRUE(ReadsBackAs(fixed.c_str(), value)) << fixed;
        EXPECT_TRUE(ReadsBackAs(general.c_str(), value)) << general;
        EXPECT_EQ(fixed.find_first_of("eE"), std::string::npos) << fixed;
        // FLT_MAX written without an exponent is about 3.4e38 spelled out in full, and even that
        // must stay under 64 characters.
        EXPECT_LT(fixed.size(), 64u) << fixed;
    }
}

}  // namespace
}  // namespace tw::transfer
