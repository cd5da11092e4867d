#include "cli/picture_stack.h"

#include <unordered_map>
#include <utility>

#include "cli/grid_sheet.h"
#include "cli/name_check.h"
#include "engine/ascii.h"
#include "engine/labels/sprite_name_check.h"
#include "engine/quoting.h"
#include "engine/sprite_sheet.h"
#include "picture/colours/diagnostic_text.h"
#include "platform/path_names.h"

namespace ky {

const PixelSource& StackPart::source() const {
  if (grid) return *grid;
  // Ky's own exact grays are read straight from the picture's palette entries.
  if (shadesRead) return *shaded;
  return picture;
}

PictureStack::PictureStack(std::vector<StackPart> parts, const ConvertOptions& options)
    : parts_(std::move(parts)), size_(options.settings.size) {
  const ColourMatching& matching = options.colour.matching;
  std::vector<const PixelSource*> sources;
  std::vector<int> counts;
  for (StackPart& part : parts_) {
    part.shadesRead = !matching.isStandard();
    if (part.shadesRead || options.colour.preview) part.shaded.emplace(part.picture, matching);
    if (options.sheet.grid) {
      const PixelSource& read = part.source();
      part.grid.emplace(cutGrid(read, size_, options.sheet, part.skipped));
    }
    part.count = countSprites(part.source(), size_);
    sources.push_back(&part.source());
    counts.push_back(part.count);
  }
  stacked_ = std::make_unique<StackedSource>(std::move(sources), counts, size_);
}

const PixelSource& PictureStack::source() const {
  if (parts_.size() == 1) return parts_.front().source();
  return *stacked_;
}

std::size_t PictureStack::partOfSprite(int sprite) const {
  return stacked_->partOfSprite(sprite);
}

std::vector<SpriteOrigin> PictureStack::origins() const {
  std::vector<SpriteOrigin> origins;
  for (const StackPart& part : parts_) {
    const ShadedPicture* picture = part.shaded ? &*part.shaded : nullptr;
    if (part.grid) {
      for (const int cell : part.grid->kept())
        origins.push_back({picture, part.grid->cellX(cell), part.grid->cellY(cell)});
      continue;
    }
    for (int n = 0; n < part.count; ++n) origins.push_back({picture, 0, n * edge(size_)});
  }
  return origins;
}

ColourCensus PictureStack::census(const ColourMatching& matching) const {
  std::vector<ColourCensus> censuses;
  std::vector<CensusPlace> places;
  CensusPlace place;
  const int s = edge(size_);
  for (const StackPart& part : parts_) {
    const Picture& picture = part.picture;
    const int columns = part.grid ? picture.width() : std::min(picture.width(), s);
    censuses.push_back(takeCensus(picture, size_, columns, matching));
    if (part.grid) numberByGrid(censuses.back(), *part.grid);
    places.push_back(place);
    // Pasted, each picture starts on a new row of sprites.
    place.firstRow += part.grid ? (picture.height() + s - 1) / s * s : part.count * s;
    place.spritesBefore += part.count;
  }
  if (censuses.size() == 1) return std::move(censuses.front());
  return pastedCensus(censuses, places);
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
    std::string stem = labelStem(parts[i].path);
    // sheet16 and its sprite 1 make sheet16_1, not sheet161 (sheet 16's 1 or sheet 161's?).
    if (isAsciiDigit(stem.back())) stem += '_';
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

StackMessages stackMessages(const PictureStack& stack, const ConvertOptions& options) {
  StackMessages messages;
  const SpriteSize size = options.settings.size;
  const ColourMatching& matching = options.colour.matching;
  const std::vector<StackPart>& parts = stack.parts();
  for (const StackPart& part : parts) {
    const Picture& picture = part.picture;
    // The report's warnings first, one line each, then the colours.
    std::vector<std::string> lines =
        part.grid ? gridWarnings(picture, size) : columnWarnings(picture, size, part.count);
    if (auto line = narrowSheetWarning(picture.width(), size)) lines.push_back(std::move(*line));
    ColourCensus census =
        warningCensus(picture, size, part.grid ? picture.width() : kSpriteColumns, matching);
    if (part.grid) numberByGrid(census, *part.grid);
    for (std::string& line : colourWarnings(census, matching)) lines.push_back(std::move(line));
    add(messages.warnings, part.subject, std::move(lines));
    if (!part.skipped.empty()) messages.notes.push_back({part.subject, skippedLine(part.skipped)});
    add(messages.notes, part.subject, snapLines(census, matching));
  }
  const int count = stack.count();
  const std::vector<SpriteNameCheck> byPart =
      checksByPart(stack, spriteNameCheck(options.settings, count));
  for (std::size_t i = 0; i < parts.size(); ++i)
    add(messages.warnings, parts[i].subject, nameWarnings(byPart[i], count));
  return messages;
}

}  // namespace ky
