// Lists in messages: one line of reasonable length however many things they name.
#include "engine/short_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ky {
namespace {

TEST(NumberList, RunsAndARestKeepItShort) {
  // Four million separate numbers: five are shown, which leaves the 3999995 of the last case.
  std::vector<int> evens;
  for (int n = 2; n <= 8000000; n += 2) evens.push_back(n);
  std::vector<int> all;
  for (int n = 2; n <= 8000001; ++n) all.push_back(n);
  // Three or more consecutive numbers become one item, while a pair stays two. Up to six items are
  // shown; beyond that come the first five and a count of the numbers left, not of the items:
  // after 9, the run 11 to 13 and 20 make 4.
  const std::pair<std::vector<int>, std::string> cases[] = {
      {{7}, "7"},
      {{2, 3}, "2, 3"},
      {{2, 3, 4, 9}, "2 à 4, 9"},
      {{1, 3, 5, 7, 9, 11}, "1, 3, 5, 7, 9, 11"},  // six: no "et 1 autre"
      {{1, 3, 5, 7, 9, 11, 13}, "1, 3, 5, 7, 9 et 2 autres"},
      {{1, 3, 5, 7, 9, 11, 12, 13}, "1, 3, 5, 7, 9, 11 à 13"},
      {{1, 3, 5, 7, 9, 11, 12, 13, 20}, "1, 3, 5, 7, 9 et 4 autres"},
      {{1, 3, 5, 7, 8, 9, 10, 20, 30}, "1, 3, 5, 7 à 10, 20, 30"},
      {all, "2 à 8000001"},
      {evens, "2, 4, 6, 8, 10 et 3999995 autres"},
  };
  for (const auto& [numbers, text] : cases) EXPECT_EQ(numberList(numbers), text);
}

TEST(ShortList, FirstFiveThenHowManyAreLeft) {
  EXPECT_EQ(shortList({"« a »", "« b »"}), "« a », « b »");
  EXPECT_EQ(shortList({"a", "b", "c", "d", "e", "f", "g"}), "a, b, c, d, e et 2 autres");
  EXPECT_EQ(shortList({}), "");
}

}  // namespace
}  // namespace ky
