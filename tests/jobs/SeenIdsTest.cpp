#include "jobs/SeenIds.h"

#include <gtest/gtest.h>

#include <random>

namespace varnelio {
namespace {

// Enough hashes to make the table grow many times; each is met once, found with its value, and
// told apart from those never inserted. The hash 0, which marks an empty slot, is a hash too.
TEST(SeenIds, EveryHashInsertedIsFoundWithItsValueAfterGrowing) {
    SeenIds seen(SeenIds::Values::Kept);
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> hashes{0};
    for (int i = 0; i < 200000; ++i) {
        hashes.push_back(random());
    }
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        const SeenIds::Inserted inserted = seen.Insert(hashes[i], static_cast<std::uint32_t>(i));
        ASSERT_TRUE(inserted.fresh) << i;
        ASSERT_EQ(*inserted.value, i);
    }
    EXPECT_EQ(seen.Size(), hashes.size());
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        EXPECT_FALSE(seen.Insert(hashes[i], 99).fresh);
        ASSERT_NE(seen.Find(hashes[i]), nullptr);
        EXPECT_EQ(*seen.Find(hashes[i]), i) << "the first value stays";
    }
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(seen.Contains(random()));
    }
    SeenIds plain(SeenIds::Values::None);
    EXPECT_TRUE(plain.Insert(5).fresh);
    EXPECT_TRUE(plain.Contains(5));
    EXPECT_EQ(plain.Find(5), nullptr) << "no values kept";
    EXPECT_FALSE(plain.Contains(6));
}

} // namespace
} // namespace varnelio
