#include "engine/labels/gnu_label_check.h"

#include <algorithm>
#include <string>

#include "engine/ascii.h"
#include "engine/sprite_header.h"

namespace ky {
namespace {

bool nameCharacter(char c) {
  return isAsciiAlnum(c) || c == '_' || c == '.' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

void check(std::string_view name, int first, int last, std::vector<BadSpriteName>& bad) {
  if (const char c = gnuLabelBreaker(name); c != 0) {
    const bool leading = name.front() >= '0' && name.front() <= '9';
    bad.push_back({std::string(name), c, first, last,
                   leading ? NameFault::FirstCharacter : NameFault::Character});
  }
}

}  // namespace

char gnuLabelBreaker(std::string_view name) {
  if (name.empty()) return 0;
  if (name.front() >= '0' && name.front() <= '9') return name.front();
  const auto at = std::find_if_not(name.begin(), name.end(), nameCharacter);
  return at == name.end() ? char{0} : *at;
}

std::vector<BadSpriteName> gnuBadNames(const ConvertSettings& settings, int count) {
  std::vector<BadSpriteName> bad;
  if (settings.naming == NamingMode::General) {
    check(settings.generalName, 1, count, bad);
    return bad;
  }
  const int named = static_cast<int>(
      std::min(settings.spriteNames.size(), static_cast<std::size_t>(std::max(count, 0))));
  for (int n = 1; n <= named; ++n)
    check(settings.spriteNames[static_cast<std::size_t>(n - 1)], n, n, bad);
  if (named < count) check(defaultNameBase(settings.generalName), named + 1, count, bad);
  return bad;
}

}  // namespace ky
