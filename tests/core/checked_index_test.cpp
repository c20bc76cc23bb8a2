// Checked access to the program's arrays: an index outside the array raises 9 (Subscript out of
// range) and touches nothing; inside it reads and writes the element itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/checked_index.h"
#include "platform/automation/error.h"

namespace tessaly::testing {
namespace {

// The error number an access raises, 0 when it does not.
template <typename Access>
int32_t raisedError(Access access) {
  try {
    access();
  } catch (const platform::Error& e) {
    return e.number();
  }
  return 0;
}

TEST(CheckedIndexTest, AnIndexOutsideTheArrayRaisesSubscriptOutOfRange) {
  std::vector<std::string> names = {"unused", "States", "Roads"};
  const struct {
    int64_t index;
    int64_t first;
    int32_t error;
  } cases[] = {
      {-1, 0, platform::err::kSubscriptOutOfRange},
      {0, 0, 0},
      {2, 0, 0},
      {3, 0, platform::err::kSubscriptOutOfRange},
      {0, 1, platform::err::kSubscriptOutOfRange},
      {1, 1, 0},
      {int64_t{1} << 40, 0, platform::err::kSubscriptOutOfRange},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + " from " + std::to_string(c.first));
    EXPECT_EQ(raisedError([&] { checkedAt(names, c.index, c.first); }), c.error);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"unused", "States", "Roads"}));
}

TEST(CheckedIndexTest, TheErrorCarriesTheHostsText) {
  std::vector<int32_t> rows(2);
  try {
    checkedAt(rows, 2);
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.text(), "Subscript out of range");
  }
}

TEST(CheckedIndexTest, WritesReachTheElementOfEveryKindOfArray) {
  std::vector<bool> flags(3);
  checkedAt(flags, 2) = true;
  std::vector<int32_t> rows(3);
  checkedAt(rows, 1, 1) = 7;
  std::vector<std::vector<bool>> cells(2, std::vector<bool>(2));
  checkedAt(checkedAt(cells, 1), 0) = true;
  EXPECT_EQ(flags, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(rows, (std::vector<int32_t>{0, 7, 0}));
  EXPECT_TRUE(cells[1][0]);
  const std::vector<int32_t>& shown = rows;
  EXPECT_EQ(checkedAt(shown, 1), 7);
}

}  // namespace
}  // namespace tessaly::testing
