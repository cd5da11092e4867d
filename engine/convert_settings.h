#pragma once

#include <string>
#include <vector>

#include "engine/notation.h"
#include "engine/sprite_size.h"

namespace ky {

enum class TargetFormat { Graphlib, Genlib };
enum class NamingMode { General, PerSprite };

// What a conversion reads from the window (or from ky-convert's options).
struct ConvertSettings {
  SpriteSize size = SpriteSize::Large;
  TargetFormat format = TargetFormat::Graphlib;  // 32×32 layout
  bool masked = false;                           // 16×16 layout
  bool sizeLines = false;                        // 32×32 only
  NamingMode naming = NamingMode::General;
  std::string generalName;
  std::string comment;
  std::vector<std::string> spriteNames;  // entry n-1 names sprite n
  Notation notation;                     // ky-convert only; the window writes the default
  std::string cHeader;                   // ky-convert only: the header a C source includes
};

}  // namespace ky
