// The HEX image of every example file, byte for byte against its reviewed
// golden image.
#include <gtest/gtest.h>

#include <string>

#include "app/command.h"
#include "app/file_command_handlers.h"
#include "cli/headless_view.h"
#include "command/command_state.h"
#include "support/config_fixture.h"

namespace tw {
namespace {

class GoldenImage : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenImage, MatchesTheReviewedImage) {
    const std::string name = GetParam();
    test::TempDir dir;
    test::WriteFile(dir.File(name + ".txt"), test::ReadFile(test::SourcePath("examples/" + name + ".txt")));
    cli::HeadlessView view;
    app::Command ctx;
    ASSERT_TRUE(app::RunFileCommandHandler(ctx, app::FileCommand::kMakeHex, dir.File(name + ".txt"), 0, view))
        << view.status();
    EXPECT_EQ(view.status(), "HEX file created ok");
    const std::string made = test::ReadFile(dir.File(name + ".hex"));
    const std::string golden = test::ReadFile(test::SourcePath("tests/golden/" + name + ".hex"));
    ASSERT_FALSE(golden.empty());
    if (made != golden) {
        // Name the first line that differs rather than dumping two images.
        size_t line = 1;
        size_t i = 0;
        while (i < made.size() && i < golden.size() && made[i] == golden[i]) line += made[i++] == '\n';
        FAIL() << name << ".hex differs from its golden image from line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, GoldenImage,
                         ::testing::Values("qtr5100", "qtr5100wm", "qtr5100mm", "qtr5100mb", "qtr5100spmm"));

}  // namespace
}  // namespace tw
