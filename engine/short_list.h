#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ky {

// How many entries a one-line list shows before it says how many are left.
inline constexpr std::size_t kListShown = 5;

// Items joined by ", ", the first kListShown of them then " et N autres": a message that lists
// millions of things stays one readable line.
std::string shortList(const std::vector<std::string>& items);

// Ascending numbers the same way, a run of three or more as one entry "4 à 9": "2, 3",
// "2 à 8000001", "2, 4, 6, 8, 10 et 3999995 autres" (counting numbers, not entries).
std::string numberList(const std::vector<int>& numbers);

}  // namespace ky
