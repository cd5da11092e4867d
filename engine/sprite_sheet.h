#pragma once

#include <string>
#include <vector>

#include "engine/pixel_source.h"
#include "engine/sprite_size.h"

namespace ky {

// The picture seen as a column of S×S sprites from the top down. Sprite n (from 1) covers rows
// (n-1)·S .. n·S-1 and columns 0 .. S-1; anything outside the picture reads as -1. A view: the
// source must outlive it.
class SpriteSheet {
 public:
  SpriteSheet(const PixelSource& source, SpriteSize size) : source_(&source), size_(size) {}

  const PixelSource& source() const { return *source_; }
  SpriteSize size() const { return size_; }
  int edge() const { return ky::edge(size_); }

 private:
  const PixelSource* source_;
  SpriteSize size_;
};

// The window's report text, and beside it each of its warnings as one line ("Attention: la
// largeur de l'image n'est pas 32 pixels."), for whoever shows them apart.
struct ValidationReport {
  std::string text;
  bool warning = false;
  std::vector<std::string> warnings;
};

// Probes down column 0 every S rows until a read falls outside: max(1, ceil(height / S)).
int countSprites(const PixelSource& source, SpriteSize size);

ValidationReport validateSheet(const PixelSource& source, SpriteSize size, int count);

}  // namespace ky
