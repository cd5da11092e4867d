/*
 * Builds the French text of lists cut short: both functions reduce their input to at most
 * kListShown + 1 entries, and joined() adds the commas and the count left over.
 */
#include "engine/short_list.h"

namespace ky {
namespace {

std::string joined(const std::vector<std::string>& entries, std::size_t left) {
  std::string text;
  for (const std::string& entry : entries) text += (text.empty() ? "" : ", ") + entry;
  if (left > 0) text += " et " + std::to_string(left) + (left > 1 ? " autres" : " autre");
  return text;
}

}  // namespace

std::string shortList(const std::vector<std::string>& items) {
  // One item past the limit is printed rather than counted: six items show whole, seven give five
  // "et 2 autres".
  if (items.size() <= kListShown + 1) return joined(items, 0);
  return joined({items.begin(), items.begin() + kListShown}, items.size() - kListShown);
}

std::string numberList(const std::vector<int>& numbers) {
  std::vector<std::string> entries;
  std::size_t shownNumbers = 0;  // how many numbers the first kListShown entries hold
  std::size_t i = 0;
  while (i < numbers.size() && entries.size() <= kListShown) {
    std::size_t end = i + 1;
    while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1) ++end;
    // A pair stays two entries: end falls back, so 2, 3 reads "2, 3".
    if (end - i < 3) end = i + 1;
    entries.push_back(end - i == 1
                          ? std::to_string(numbers[i])
                          : std::to_string(numbers[i]) + " à " + std::to_string(numbers[end - 1]));
    // The sixth entry only tells whether everything fits, so its numbers count as left.
    if (entries.size() <= kListShown) shownNumbers = end;
    i = end;
  }
  if (i == numbers.size()) return joined(entries, 0);
  entries.resize(kListShown);
  return joined(entries, numbers.size() - shownNumbers);
}

}  // namespace ky
