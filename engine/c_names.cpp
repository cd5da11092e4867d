#include "engine/c_names.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/c_source.h"
#include "engine/quoting.h"
#include "engine/sprite_header.h"

namespace ky {
namespace {

constexpr int kMacro = -1;

// Labels base + n + tag for first <= n <= last, the numbering that needs no list of its own.
struct Numbering {
  std::string_view base;
  int first = 1;
  int last = 0;
};

// The numbered label whose identifier is id, if there is one: its digits read back, and the
// label they make checked to give id.
std::optional<CName> numberedLabel(std::string_view id, const Numbering& numbering,
                                   HeaderVariant variant) {
  const int blocks = variant == HeaderVariant::Graphlib ? 3 : 1;
  for (int block = 0; block < blocks; ++block) {
    const std::string_view tag = variant == HeaderVariant::Graphlib ? kGraphlibTags[block] : "";
    if (!id.ends_with(tag)) continue;
    const std::string_view core = id.substr(0, id.size() - tag.size());
    std::size_t digits = 0;
    while (digits < core.size() && digits < 10 && core[core.size() - 1 - digits] >= '0' &&
           core[core.size() - 1 - digits] <= '9')
      ++digits;
    if (digits == 0 || digits == 10) continue;
    std::int64_t n = 0;
    for (const char c : core.substr(core.size() - digits)) n = n * 10 + (c - '0');
    if (n < numbering.first || n > numbering.last) continue;
    const std::string label =
        cArrayLabel(variant, block, std::string(numbering.base) + std::to_string(n));
    if (cIdentifier(label) == id) return CName{label, static_cast<int>(n)};
  }
  return std::nullopt;
}

}  // namespace

std::vector<CNameClash> cNameClashes(const ConvertSettings& settings, int count,
                                     std::string_view headerName) {
  const HeaderVariant variant = headerVariant(settings);
  const int blocks = variant == HeaderVariant::Graphlib ? 3 : 1;
  // The names listed one by one; the numbered rest are found from an identifier.
  std::vector<CName> listed;
  Numbering numbering;
  bool firstLabelled = false;
  if (settings.naming == NamingMode::General) {
    if (!settings.generalName.empty()) numbering = {settings.generalName, 1, count};
    firstLabelled = !settings.generalName.empty();
  } else {
    const int given = static_cast<int>(std::min<std::size_t>(
        settings.spriteNames.size(), static_cast<std::size_t>(std::max(count, 0))));
    for (int n = 1; n <= given; ++n) {
      const std::string& name = settings.spriteNames[static_cast<std::size_t>(n - 1)];
      for (int block = 0; block < blocks; ++block) {
        if (!name.empty()) listed.push_back({cArrayLabel(variant, block, name), n});
      }
    }
    numbering = {defaultNameBase(settings.generalName), given + 1, count};
    firstLabelled = given == 0 || !settings.spriteNames.front().empty();
  }
  if (count > 0 && !firstLabelled) {
    for (int block = 0; block < blocks; ++block)
      listed.push_back({std::string(cBlockLabel(variant, block)), 0});
  }
  if (!headerName.empty()) {
    const CHeaderMacros macros = cHeaderMacros(headerName);
    listed.push_back({macros.guard, kMacro});
    listed.push_back({macros.count, kMacro});
  }

  std::vector<CNameClash> clashes;
  std::unordered_map<std::string, std::size_t> seen;  // identifier -> its first name in listed
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const CName& name = listed[i];
    // Macros keep their spelling; a label becomes its identifier.
    std::string id = name.sprite == kMacro ? name.label : cIdentifier(name.label);
    if (const auto numbered = numberedLabel(id, numbering, variant);
        numbered && (numbered->label != name.label || name.sprite <= 0))
      clashes.push_back({*numbered, name, id});
    const auto [at, fresh] = seen.emplace(id, i);
    if (fresh) continue;
    const CName& first = listed[at->second];
    // The same sprite label twice is the assembler's duplicate, told apart.
    if (first.label == name.label && first.sprite > 0 && name.sprite > 0) continue;
    clashes.push_back({first, name, std::move(id)});
  }
  return clashes;
}

std::string cNameClashLine(const CNameClash& clash, std::string_view headerName) {
  const auto side = [&headerName](const CName& name) {
    if (name.sprite == kMacro)
      return "la macro " + quoted(name.label) + " de " + quoted(headerName);
    if (name.sprite == 0) return "le tableau " + quoted(name.label) + " du début";
    return "l'étiquette " + quoted(name.label) + " (sprite " + std::to_string(name.sprite) + ")";
  };
  return "--lang c: " + side(clash.first) + " et " + side(clash.second) +
         " deviennent le même identificateur " + quoted(clash.identifier) + ": renommez le sprite";
}

}  // namespace ky
