#include "cli/picture_stack.h"

#include <unordered_map>
#include <utility>

#include "cli/conversion_warnings.h"
#include "engine/ascii.h"
#include "engine/quoting.h"
#include "engine/sprite_name_check.h"
#include "engine/sprite_sheet.h"
#include "picture/colours/diagnostic_text.h"
#include "platform/path_names.h"

namespace ky {

PictureStack::PictureStack(std::vector<StackPart> parts, SpriteSize size)
    : parts_(std::move(parts)) {
  std::vector<const PixelSource*> sources;
  std::vector<int> counts;
  for (const StackPart& part : parts_) {
    sources.push_back(&part.picture);
    counts.push_back(part.count);
  }
  stacked_ = std::make_unique<StackedSource>(std::move(sources), counts, size);
}

const PixelSource& PictureStack::source() const {
  if (parts_.size() == 1) return parts_.front().picture;
  return *stacked_;
}

std::size_t PictureStack::partOfSprite(int sprite) const {
  return stacked_->partOfSprite(sprite);
}

std::string labelStem(const std::string& path) {
  const std::string stem = platform::stemOf(path);
  std::string label;
  for (const char c : stem) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character already replaced
    const bool kept = isAsciiAlnum(c);
    label += kept ? c : '_';
  }
  if (label.empty() || (label[0] >= '0' && label[0] <= '9')) label.insert(0, "_");
  return label;
}

FileNames namesFromFiles(const PictureStack& stack) {
  FileNames result;
  std::unordered_map<std::string, std::size_t> made;  // label → the picture that made it
  const std::vector<StackPart>& parts = stack.parts();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string stem = labelStem(parts[i].path);
    for (int n = 1; n <= parts[i].count; ++n) {
      std::string label = stem + std::to_string(n);
      const auto [at, fresh] = made.emplace(label, i);
      if (!fresh && parts[at->second].path == parts[i].path) {
        result.clashes.push_back({parts[i].subject,
                                  "--name-from-file: l'image est donnée deux "
                                  "fois: retirez l'une des deux"});
        return result;
      }
      if (!fresh && at->second != i) {
        result.clashes.push_back(
            {parts[i].subject, "--name-from-file: le nom " + ky::quoted(label) +
                                   " est aussi celui d'un sprite de " + parts[at->second].subject +
                                   ": renommez l'un des deux fichiers"});
        return result;
      }
      result.names.push_back(std::move(label));
    }
  }
  return result;
}

namespace {

void add(std::vector<PartMessage>& messages, const std::string& subject,
         std::vector<std::string> lines) {
  for (std::string& line : lines) messages.push_back({subject, std::move(line)});
}

// The name check split by the picture each finding is about, so that each says its file.
std::vector<SpriteNameCheck> checksByPart(const PictureStack& stack, const SpriteNameCheck& all) {
  std::vector<SpriteNameCheck> byPart(stack.parts().size());
  const auto partOf = [&stack](int sprite) { return stack.partOfSprite(sprite); };
  byPart.back().unusedNames = all.unusedNames;
  for (const BadSpriteName& bad : all.badNames)
    byPart[partOf(bad.firstSprite)].badNames.push_back(bad);
  for (const DuplicateLabel& duplicate : all.duplicates)
    byPart[partOf(duplicate.sprites.front())].duplicates.push_back(duplicate);
  return byPart;
}

}  // namespace

std::vector<PartMessage> stackWarnings(const PictureStack& stack, const ConvertOptions& options) {
  std::vector<PartMessage> messages;
  const SpriteSize size = options.settings.size;
  const std::vector<StackPart>& parts = stack.parts();
  if (parts.size() == 1) {
    const StackPart& part = parts.front();
    add(messages, part.subject, validateSheet(part.picture, size, part.count).warnings);
    add(messages, part.subject, conversionWarnings(part.picture, options, part.count));
    return messages;
  }
  // Per picture what it says about itself; no names there, they are the whole stack's.
  ConvertOptions unnamed = options;
  unnamed.settings.naming = NamingMode::General;
  unnamed.settings.generalName.clear();
  unnamed.settings.spriteNames.clear();
  for (const StackPart& part : parts) {
    add(messages, part.subject, validateSheet(part.picture, size, part.count).warnings);
    add(messages, part.subject, conversionWarnings(part.picture, unnamed, part.count));
  }
  const int count = stack.count();
  const std::vector<SpriteNameCheck> byPart =
      checksByPart(stack, checkSpriteNames(options.settings, count));
  for (std::size_t i = 0; i < parts.size(); ++i)
    add(messages, parts[i].subject, nameWarnings(byPart[i], count));
  return messages;
}

}  // namespace ky
