#include "engine/labels/sprite_name_check.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "engine/labels/label_rules.h"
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

// What follows a sprite's name in its labels: Graphlib's one-letter block tags, else nothing.
std::vector<std::string_view> labelTags(const ConvertSettings& settings) {
  if (settings.size == SpriteSize::Large && settings.format == TargetFormat::Graphlib)
    return {"c", "f", "m"};
  return {""};
}

// A character fault of a name, for the sprites first to last; whether there was one.
bool checkCharacters(std::string_view name, int first, int last, SpriteNameCheck& check) {
  // A character that cannot be in a label at all is named as such, wherever it stands.
  if (const char c = labelBreaker(name); c != 0) {
    check.badNames.push_back({std::string(name), c, first, last, NameFault::Character});
    return true;
  }
  if (const char c = badFirstCharacter(name); c != 0) {
    check.badNames.push_back({std::string(name), c, first, last, NameFault::FirstCharacter});
    return true;
  }
  return false;
}

// Whether the text is for A68k, which cuts long labels.
bool forA68k(const ConvertSettings& settings) {
  return settings.notation.kind == OutputKind::Assembler &&
         settings.notation.syntax == Syntax::Motorola;
}

void checkGiven(std::string_view name, int n, const std::vector<std::string_view>& tags, bool a68k,
                SpriteNameCheck& check) {
  if (checkCharacters(name, n, n, check)) return;
  for (const std::string_view tag : tags) {
    const std::string label = std::string(name).append(tag);
    if (isMriReservedName(label)) check.badNames.push_back({label, 0, n, n, NameFault::Reserved});
  }
  // The tags are all one letter long: the first label says for all three.
  if (const std::string label = std::string(name).append(tags.front());
      a68k && tooLongForA68k(label))
    check.badNames.push_back({label, 0, n, n, NameFault::TooLong});
}

// The numbered labels base + n + tag, first <= n <= last, past A68k's length: they grow with
// their number's digits, so from the first too long one to the last.
void checkNumberedLength(std::string_view base, int first, int last, std::string_view tag,
                         SpriteNameCheck& check) {
  for (std::int64_t n = first; n <= last;) {
    const std::string label = std::string(base) + std::to_string(n) + std::string(tag);
    if (tooLongForA68k(label)) {
      check.badNames.push_back({label, 0, static_cast<int>(n), last, NameFault::TooLong});
      return;
    }
    std::int64_t more = 1;  // the least number with one more digit
    while (more <= n) more *= 10;
    n = more;
  }
}

// The numbered labels base + n (+ tag), first <= n <= last, that are reserved; no reserved name
// ends in a number past 99.
void checkNumbered(std::string_view base, int first, int last,
                   const std::vector<std::string_view>& tags, bool a68k, SpriteNameCheck& check) {
  if (first > last || checkCharacters(base, first, last, check)) return;
  std::vector<BadSpriteName> found;
  for (const std::string_view tag : tags) {
    for (int n = first; n <= std::min(last, 99); ++n) {
      const std::string label = std::string(base) + std::to_string(n) + std::string(tag);
      if (isMriReservedName(label)) found.push_back({label, 0, n, n, NameFault::Reserved});
    }
  }
  std::sort(found.begin(), found.end(), [](const BadSpriteName& a, const BadSpriteName& b) {
    return a.firstSprite < b.firstSprite;
  });
  check.badNames.insert(check.badNames.end(), found.begin(), found.end());
  if (a68k) checkNumberedLength(base, first, last, tags.front(), check);
}

}  // namespace

SpriteNameCheck checkSpriteNames(const ConvertSettings& settings, int count) {
  SpriteNameCheck check;
  const std::vector<std::string_view> tags = labelTags(settings);
  const bool a68k = forA68k(settings);
  if (settings.naming == NamingMode::General) {
    // base + n is another label for every n, and Graphlib's one-letter tags (c, f, m, the same for
    // every sprite) keep different names different: only the characters, the reserved names and
    // the length can be wrong.
    if (!settings.generalName.empty())
      checkNumbered(settings.generalName, 1, count, tags, a68k, check);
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
    checkGiven(name, n, tags, a68k, check);
    std::vector<int>& at = sprites[name];
    if (at.empty()) order.push_back(name);
    at.push_back(n);
  }
  if (named < count) {
    // The rest are base + n, all different: only a given name can meet one of them.
    const std::string_view base = defaultNameBase(settings.generalName);
    checkNumbered(base, named + 1, count, tags, a68k, check);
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
