#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/options.h"
#include "engine/convert_settings.h"
#include "engine/stacked_source.h"
#include "picture/model/picture.h"

namespace ky {

// One picture of a run, as read.
struct StackPart {
  std::string path;     // as given; "-" for standard input
  std::string subject;  // how messages name it
  Picture picture;
  int count = 0;  // its sprites
};

// A message about one picture of the run.
struct PartMessage {
  std::string subject;
  std::string line;
};

// The pictures of a run read as one sheet (engine/stacked_source.h): one picture is itself.
class PictureStack {
 public:
  PictureStack(std::vector<StackPart> parts, SpriteSize size);
  PictureStack(PictureStack&&) = delete;  // the stack points into parts_

  const std::vector<StackPart>& parts() const { return parts_; }
  const PixelSource& source() const;
  int count() const { return stacked_->count(); }

  // The part holding sprite n (from 1).
  std::size_t partOfSprite(int sprite) const;

 private:
  std::vector<StackPart> parts_;
  std::unique_ptr<StackedSource> stacked_;
};

// The label --name-from-file makes of a file name: its stem, every character but ASCII letters,
// digits and '_' as one '_', with a '_' before a leading digit ("vaisseau-2.bmp": "vaisseau_2").
std::string labelStem(const std::string& path);

// --name-from-file: the per-sprite names of the stack, stem and number within its picture
// (ships1 … ships3, hero1, hero2). A label two pictures would both make is a message about the
// second one, naming the first; there is then nothing else.
struct FileNames {
  std::vector<std::string> names;
  std::vector<PartMessage> clashes;
};
FileNames namesFromFiles(const PictureStack& stack);

// The warnings of the run, each about its picture, in the order they are told: per picture the
// sheet report then the colours, then the names over the whole stack, each about the picture of
// the first sprite it concerns (unused --sprite-name values about the last one).
std::vector<PartMessage> stackWarnings(const PictureStack& stack, const ConvertOptions& options);

}  // namespace ky
