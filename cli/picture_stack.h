#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "engine/convert_settings.h"
#include "engine/grid_source.h"
#include "engine/stacked_source.h"
#include "picture/colours/colour_census.h"
#include "picture/colours/shaded_picture.h"
#include "picture/model/picture.h"
#include "picture/preview/sheet_preview.h"

namespace ky {

// One picture of a run: as read, and the view of it the options make.
struct StackPart {
  std::string path;     // as given; "-" for standard input
  std::string subject;  // how messages name it
  Picture picture;
  std::optional<ShadedPicture> shaded;  // the user's shades or snapping; also for --preview
  bool shadesRead = false;              // the conversion reads shaded, not the picture
  std::optional<GridSource> grid;       // --grid: the cells kept
  std::vector<int> skipped;             // --skip-empty: the cells left out, numbered from 1
  int count = 0;                        // its sprites

  // What the conversion reads of it.
  const PixelSource& source() const;
};

// A message about one picture of the run.
struct PartMessage {
  std::string subject;
  std::string line;
};

// The pictures of a run, each seen through the view the options make of it (its shades, its grid
// cells), read as one sheet (engine/stacked_source.h): the sprites the same pictures pasted one
// under the other give. One picture is itself.
class PictureStack {
 public:
  // options.settings.size is the size they are read at.
  PictureStack(std::vector<StackPart> parts, const ConvertOptions& options);
  PictureStack(PictureStack&&) = delete;  // the views point into parts_

  const std::vector<StackPart>& parts() const { return parts_; }
  const PixelSource& source() const;
  int count() const { return stacked_->count(); }

  // The part holding sprite n (from 1).
  std::size_t partOfSprite(int sprite) const;
  // Where each sprite comes from, in order (--preview).
  std::vector<SpriteOrigin> origins() const;
  // --colours: the census of every picture, as of the pictures pasted one under the other.
  ColourCensus census(const ColourMatching& matching) const;

 private:
  std::vector<StackPart> parts_;
  SpriteSize size_;
  std::unique_ptr<StackedSource> stacked_;
};

// The label --name-from-file makes of a file name: its stem, every character but ASCII letters,
// digits and '_' as one '_', with a '_' before a leading digit ("vaisseau-2.bmp": "vaisseau_2").
std::string labelStem(const std::string& path);

// --name-from-file: the per-sprite names of the stack, stem and number within its picture
// (ships1 … ships3, hero1, hero2), with a '_' between a stem's last digit and the number
// (sheet16_1). A label two pictures would both make is a message about the
// second one, naming the first; there is then nothing else.
struct FileNames {
  std::vector<std::string> names;
  std::vector<PartMessage> clashes;
};
FileNames namesFromFiles(const PictureStack& stack);

// What the run tells about its pictures: notes (the cells --skip-empty left out, the colours
// --snap took) and warnings, in the order they are told: per picture its sheet report then its
// colours, then the names over the whole stack, each about the picture of the first sprite it
// concerns (unused --sprite-name values about the last one).
struct StackMessages {
  std::vector<PartMessage> notes;
  std::vector<PartMessage> warnings;
};
StackMessages stackMessages(const PictureStack& stack, const ConvertOptions& options);

}  // namespace ky
