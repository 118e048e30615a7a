#include <gtest/gtest.h>

#include <cstdint>

#include "paint/tools/CPickUpMixes.h"

namespace {

using Mixes = CPickUpMixes<uint32_t>;

TEST(PickUpMixesTest, AnEntryTakesTheRowsLastMixOrItsOwnUnderTheSameKey)
{
    Mixes mixes;
    const Mixes::Key a{1, 2, 3}, b{1, 2, 4};
    mixes.StartRow(7);
    EXPECT_EQ(mixes.Find(0, a), nullptr);
    mixes.Keep(0, a, 100);
    // The neighbour takes the row's last mix, and keeps it as its own.
    ASSERT_NE(mixes.Find(1, a), nullptr);
    EXPECT_EQ(*mixes.Find(1, a), 100u);
    EXPECT_EQ(mixes.Find(2, b), nullptr);
    mixes.Keep(2, b, 200);

    // The next row: no last mix yet, each entry its own.
    mixes.StartRow(7);
    EXPECT_EQ(mixes.Find(3, a), nullptr);
    ASSERT_NE(mixes.Find(1, a), nullptr);
    EXPECT_EQ(*mixes.Find(1, a), 100u);
    EXPECT_EQ(mixes.Find(1, b), nullptr);
    ASSERT_NE(mixes.Find(2, b), nullptr);
    EXPECT_EQ(*mixes.Find(2, b), 200u);
    // The row's last mix wins over the entry's own under the same key.
    mixes.Keep(5, b, 300);
    EXPECT_EQ(*mixes.Find(2, b), 300u);
}

TEST(PickUpMixesTest, ARowSharingSomethingElseForgetsEveryMix)
{
    Mixes mixes;
    const Mixes::Key a{0, 0, 0};
    mixes.StartRow(1);
    mixes.Keep(kNibEntries - 1, a, 5);
    mixes.StartRow(uint64_t(1) << 32 | 1);
    EXPECT_EQ(mixes.Find(kNibEntries - 1, a), nullptr);
    // A fresh set knows nothing, not even of a key of zeros.
    Mixes fresh;
    fresh.StartRow(0);
    EXPECT_EQ(fresh.Find(0, a), nullptr);
}

}  // namespace
