#include "pdf/LruCache.h"

#include <gtest/gtest.h>

#include <string>

using namespace fennick;

namespace {
std::size_t lengthOf(const int &, const std::string &value)
{
    return value.size();
}
} // namespace

// Bounded by bytes as well as by entries: the least recently used entries go
// until the rest fit the budget, and the newest stays whatever it costs.
TEST(LruCache, KeepsItsEntriesWithinTheirBudget)
{
    LruCache<int, std::string> cache(100, 10, &lengthOf);
    cache.insert(1, std::make_shared<const std::string>("aaaa"));
    cache.insert(2, std::make_shared<const std::string>("bbbb"));
    ASSERT_TRUE(cache.find(1)); // 1 is now the more recent
    cache.insert(3, std::make_shared<const std::string>("cccc"));
    EXPECT_TRUE(cache.find(1));
    EXPECT_FALSE(cache.find(2));
    EXPECT_TRUE(cache.find(3));

    // Larger than the whole budget: kept alone.
    cache.insert(4, std::make_shared<const std::string>(std::string(25, 'd')));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.find(4));

    // A cleared cache starts its count afresh.
    cache.clear();
    for (int key = 10; key < 15; ++key)
        cache.insert(key, std::make_shared<const std::string>("ee"));
    EXPECT_EQ(cache.size(), 5u);

    // Without a cost, only the entry count bounds it.
    LruCache<int, std::string> counted(2);
    for (int key = 0; key < 3; ++key)
        counted.insert(key, std::make_shared<const std::string>(std::string(1000, 'f')));
    EXPECT_EQ(counted.size(), 2u);
    EXPECT_FALSE(counted.find(0));
}
