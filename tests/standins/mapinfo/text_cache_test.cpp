// The bounded parse cache: every entry it holds is found under its own text, however many
// entries came and went; entries in use stay when others must go.
#include "standins/mapinfo/text_cache.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace standins::mapinfo {
namespace {

std::string textNumber(int k) {
  return "LayerInfo(" + std::to_string(k) + ", 1)";
}

// Counts the texts 0..n-1 the cache holds, checking each answers its own value.
size_t heldOf(TextCache<int>& cache, int n) {
  size_t held = 0;
  for (int k = 0; k < n; ++k) {
    const std::string text = textNumber(k);
    if (const int* v = cache.find(HashedText(text))) {
      EXPECT_EQ(*v, k) << text;
      ++held;
    }
  }
  return held;
}

TEST(TextCacheTest, AFullCacheFindsEveryEntryItHoldsUnderItsOwnText) {
  // Small capacities wrap the index and the clock hand often; lookups between inserts mark
  // entries used, so that departures come from all over the probe runs.
  for (const size_t capacity : {1u, 2u, 7u, 8u, 64u}) {
    TextCache<int> cache(capacity);
    const int n = static_cast<int>(capacity) * 9 + 5;
    for (int k = 0; k < n; ++k) {
      const std::string text = textNumber(k);
      ASSERT_EQ(cache.find(HashedText(text)), nullptr) << text;
      cache.insert(HashedText(text), k);
      if (k % 3 == 0) cache.find(HashedText(textNumber(k / 2)));
      ASSERT_LE(cache.size(), capacity);
      // Every entry held is reachable: none lost from the index by a departure.
      ASSERT_EQ(heldOf(cache, k + 1), cache.size()) << "capacity " << capacity << " after " << k;
    }
    EXPECT_EQ(cache.size(), capacity);
  }
}

TEST(TextCacheTest, AnEntryLookedUpStaysWhenAnotherMustGo) {
  TextCache<int> cache(4);
  for (int k = 0; k < 4; ++k) cache.insert(HashedText(textNumber(k)), k);
  ASSERT_NE(cache.find(HashedText(textNumber(0))), nullptr);
  cache.insert(HashedText(textNumber(4)), 4);
  EXPECT_NE(cache.find(HashedText(textNumber(0))), nullptr);
  EXPECT_EQ(cache.find(HashedText(textNumber(1))), nullptr);
  EXPECT_EQ(heldOf(cache, 5), 4u);
}

// The texts of one grid load, asked again at each load: more of them than the cache holds at
// first. Without growth none would ever be found (each departs before it comes back).
size_t foundInRound(TextCache<int>& cache, int texts) {
  size_t found = 0;
  for (int k = 0; k < texts; ++k) {
    const std::string text = textNumber(k);
    if (const int* v = cache.find(HashedText(text))) {
      EXPECT_EQ(*v, k) << text;
      ++found;
    } else {
      cache.insert(HashedText(text), k);
    }
  }
  return found;
}

struct Work {
  const char* name;
  size_t capacity, limit;
  int texts;           // distinct texts of a round
  size_t foundAtLast;  // found in the fourth round
  size_t capacityAfter;
};

void PrintTo(const Work& w, std::ostream* os) { *os << w.name; }

class TextCacheWork : public testing::TestWithParam<Work> {};

TEST_P(TextCacheWork, GrowsOnlyForTextsThatComeBack) {
  const Work& w = GetParam();
  TextCache<int> cache(w.capacity, w.limit);
  EXPECT_EQ(foundInRound(cache, w.texts), 0u);
  for (int round = 2; round < 4; ++round) foundInRound(cache, w.texts);
  EXPECT_EQ(foundInRound(cache, w.texts), w.foundAtLast);
  EXPECT_EQ(cache.capacity(), w.capacityAfter);
  EXPECT_EQ(heldOf(cache, w.texts), cache.size());
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, TextCacheWork,
    testing::Values(Work{"FitsAtFirst", 64, 1024, 50, 50, 64},
                    Work{"TenTimesTheCapacity", 64, 1024, 640, 640, 1024},
                    // Texts that come back after more others than the limit: no size holds
                    // them, the cache stays as it was.
                    Work{"AboveTheLimit", 64, 256, 640, 0, 64},
                    Work{"WithoutALimit", 64, 0, 640, 0, 64}));

TEST(TextCacheTest, TextsThatNeverComeBackDoNotGrowIt) {
  TextCache<int> cache(64, 4096);
  for (int k = 0; k < 100000; ++k) cache.insert(HashedText(textNumber(k)), k);
  EXPECT_EQ(cache.capacity(), 64u);
  EXPECT_EQ(heldOf(cache, 100000), 64u);
}

TEST(TextCacheTest, ClearForgetsEveryTextAndFillsAgain) {
  TextCache<int> cache(3);
  for (int k = 0; k < 5; ++k) cache.insert(HashedText(textNumber(k)), k);
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(heldOf(cache, 5), 0u);
  for (int k = 0; k < 5; ++k) cache.insert(HashedText(textNumber(k)), k);
  EXPECT_EQ(heldOf(cache, 5), 3u);
}

}  // namespace
}  // namespace standins::mapinfo
