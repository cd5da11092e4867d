#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/convert_settings.h"

namespace ky {

// Header line layouts: the 16×16 writer, 32×32 Genlib and 32×32 Graphlib (three accumulators:
// light "c", dark "f", mask "m", in that order).
enum class HeaderVariant { Sprite16, Genlib, Graphlib };

// Graphlib's blocks in order, light, dark, mask: the label above each and the tag each sprite's
// label gets in it.
inline constexpr std::string_view kGraphlibBlockLabels[] = {"clair", "fonc\u00E9", "mask"};
inline constexpr std::string_view kGraphlibTags[] = {"c", "f", "m"};

// "sprite" + n under General naming (empty when the general name is), per-sprite entry n-1
// otherwise.
std::string spriteName(const ConvertSettings& settings, int n);

// spriteName() appended to out, without a temporary.
void appendSpriteName(std::string& out, const ConvertSettings& settings, int n);

// How many header lines sprite n gets: 0, or one per accumulator (3 for Graphlib, else 1).
int headerLineCount(const ConvertSettings& settings, HeaderVariant variant, int n,
                    std::string_view name);

// Appends the header line of accumulator `accumulator` (Graphlib: 0 light, 1 dark, 2 mask; else 0),
// CR LF included. Only meaningful when headerLineCount() is not 0. commentMark starts the comment:
// ';' for Motorola assemblers, '|' for GNU as.
void appendHeaderLine(std::string& out, const ConvertSettings& settings, HeaderVariant variant,
                      int accumulator, int n, std::string_view name, char commentMark = ';');

// The header lines to put ahead of sprite n, each ending in CR LF: none, or one per accumulator.
std::vector<std::string> buildHeader(const ConvertSettings& settings, HeaderVariant variant, int n,
                                     std::string_view name);

// An upper bound of the length of one header line for any sprite, so that writers can reserve
// their output once.
std::size_t headerLineBound(const ConvertSettings& settings);

// The names the window lists after opening a sheet: generalName + 1, + 2, ...; "sprite" stands in
// for an empty general name.
std::vector<std::string> defaultSpriteNames(std::string_view generalName, int count);

// What defaultSpriteNames() puts before each number.
std::string_view defaultNameBase(std::string_view generalName);

}  // namespace ky
