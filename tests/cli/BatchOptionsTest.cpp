#include "BatchOptions.h"
#include "BatchJob.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnelio {
namespace {

BatchOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "varnelio-batch");
    return ParseBatchOptions(static_cast<int>(args.size()), args.data());
}

TEST(BatchOptions, DefaultsAndEveryOptionForm) {
    const BatchOptions defaults = Parse({"a.jpg"});
    EXPECT_EQ(defaults.longSide, 600);
    EXPECT_EQ(defaults.quality, 25);
    EXPECT_STREQ(defaults.kernel->Name, "Mitchell");
    EXPECT_FALSE(defaults.overwrite);
    EXPECT_EQ(defaults.jobs, 0);

    const BatchOptions o = Parse({"-s", "50", "--quality=0", "--filter", "B-Spline", "-o", "out",
                                  "--overwrite", "-j", "3", "a.jpg", "--", "-b.bmp"});
    EXPECT_EQ(o.longSide, 50);
    EXPECT_EQ(o.quality, 0);
    EXPECT_STREQ(o.kernel->Name, "B-Spline");
    EXPECT_EQ(o.outputDir, "out");
    EXPECT_TRUE(o.overwrite);
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.photos, (std::vector<std::string>{"a.jpg", "-b.bmp"}));
    EXPECT_EQ(Parse({"--size=800", "--quality", "100", "x"}).longSide, 800);
    const BatchOptions attached = Parse({"-j2", "-s700", "-q9", "-oout", "x"});
    EXPECT_EQ(attached.jobs, 2);
    EXPECT_EQ(attached.longSide, 700);
    EXPECT_EQ(attached.quality, 9);
    EXPECT_EQ(attached.outputDir, "out");
    EXPECT_TRUE(Parse({"--help"}).help);
}

TEST(BatchOptions, UsageErrors) {
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"-s", "49", "a.jpg"},
        {"--size", "801", "a.jpg"},
        {"-q", "-1", "a.jpg"},
        {"--quality=101", "a.jpg"},
        {"-s", "6x", "a.jpg"},
        {"--jobs", "0", "a.jpg"},
        {"--bogus", "a.jpg"},
        {"a.jpg", "-s"},
        {"--filter", "mitchell", "a.jpg"},
    };
    for (const auto& args : cases) {
        EXPECT_THROW(Parse(args), UsageError) << (args.empty() ? "(none)" : args[0]);
    }
    try {
        Parse({"--filter", "Gauss", "a.jpg"});
    } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find("Box, Triangle, Hermite, Bell, B-Spline, Lanczos3, Mitchell"),
                  std::string::npos);
    }
}

TEST(WebOutputPath, ReplacesTheExtensionAndHonoursTheOutputFolder) {
    EXPECT_EQ(WebOutputPath("/photos/plage.JPG", ""), "/photos/plage_web.jpg");
    EXPECT_EQ(WebOutputPath("/vacances.2004/plage", ""), "/vacances.2004/plage_web.jpg");
    EXPECT_EQ(WebOutputPath("/photos/a.b.jpeg", "/out"), "/out/a.b_web.jpg");
    EXPECT_EQ(WebOutputPath("rel/x.bmp", "o"), "o/x_web.jpg");
}

} // namespace
} // namespace varnelio
