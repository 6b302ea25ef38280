#include <gtest/gtest.h>

#include "config/reader.h"
#include "support/config_fixture.h"

namespace tw::config {
namespace {

TEST(ReaderSmoke, ReadsFirstKey) {
    test::ConfigText file("Controller Type : QTR-5100\n");
    EXPECT_EQ(ExpectKey("Controller Type", Text, 0), kKeyMatched);
    EXPECT_STREQ(reader.value, "QTR-5100");
}

}  // namespace
}  // namespace tw::config
