#include "engine/sprite_name_check.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "engine/sprite_header.h"

namespace ky {
namespace {

// n when name is base followed by n in decimal without leading zeros, else 0.
int numberAfter(std::string_view name, std::string_view base) {
  if (!name.starts_with(base)) return 0;
  const std::string_view digits = name.substr(base.size());
  if (digits.empty() || digits.front() == '0' || digits.size() > 9) return 0;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

void checkCharacters(std::string_view name, int first, int last, SpriteNameCheck& check) {
  if (const char c = labelBreaker(name); c != 0)
    check.badNames.push_back({std::string(name), c, first, last});
}

}  // namespace

char labelBreaker(std::string_view name) {
  const auto at = name.find_first_of(" ;,:'\"");
  return at == std::string_view::npos ? char{0} : name[at];
}

SpriteNameCheck checkSpriteNames(const ConvertSettings& settings, int count) {
  SpriteNameCheck check;
  if (settings.naming == NamingMode::General) {
    // base + n is another label for every n, and Graphlib's one-letter tags (c, f, m, the same for
    // every sprite) keep different names different: only the characters can be wrong.
    if (!settings.generalName.empty()) checkCharacters(settings.generalName, 1, count, check);
    return check;
  }
  const std::size_t given = settings.spriteNames.size();
  const int named = static_cast<int>(std::min(given, static_cast<std::size_t>(std::max(count, 0))));
  check.unusedNames = given - static_cast<std::size_t>(named);

  std::unordered_map<std::string_view, std::vector<int>> sprites;
  std::vector<std::string_view> order;
  for (int n = 1; n <= named; ++n) {
    const std::string_view name = settings.spriteNames[static_cast<std::size_t>(n - 1)];
    if (name.empty()) continue;  // no label at all
    checkCharacters(name, n, n, check);
    std::vector<int>& at = sprites[name];
    if (at.empty()) order.push_back(name);
    at.push_back(n);
  }
  if (named < count) {
    // The rest are base + n, all different: only a given name can meet one of them.
    const std::string_view base = defaultNameBase(settings.generalName);
    checkCharacters(base, named + 1, count, check);
    for (const std::string_view name : order) {
      const int n = numberAfter(name, base);
      if (n > named && n <= count) sprites[name].push_back(n);
    }
  }
  for (const std::string_view name : order) {
    if (const std::vector<int>& at = sprites[name]; at.size() > 1)
      check.duplicates.push_back({std::string(name), at});
  }
  return check;
}

}  // namespace ky
