// The PNG decoder: PngSuite pixel for pixel, every refusal with its reason, only the kept columns
// held, and the memory a large or hostile file costs.
#include "picture/formats/png_decoder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/grid_source.h"
#include "engine/shades.h"
#include "engine/sprite_sheet.h"
#include "engine/text_sink.h"
#include "picture/model/picture_error.h"
#include "picture/model/refusal_messages.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/picture/picture_expect.h"
#include "tests/picture/png_fixture.h"

namespace ky {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The decoder's reason for refusing the bytes, or "(read)".
std::string refusal(const Bytes& bytes) {
  try {
    decodePng(bytes);
  } catch (const PictureError& e) {
    return e.what();
  }
  return "(read)";
}

// A pixel's colour 0xAARRGGBB, whether the palette holds it or it was kept beside the index.
std::uint32_t colourAt(const Picture& picture, int x, int y) {
  const std::uint8_t index = picture.row(y)[x];
  if (picture.hasExactColours() && index == Picture::kPaletteSize - 1) return picture.argbRow(y)[x];
  return picture.argbPalette()[index];
}

// ---- PngSuite --------------------------------------------------------------------------------

std::optional<fs::path> suiteDir() {
  const char* source = std::getenv("KY_SOURCE_DIR");
  if (source == nullptr) return std::nullopt;
  const fs::path dir = fs::path(source) / ".." / "shared" / "pngsuite";
  if (!fs::is_directory(dir / "png")) return std::nullopt;
  return dir;
}

Bytes readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A json file of one flat array of numbers.
std::vector<long> numbers(const fs::path& p) {
  std::ifstream in(p);
  std::vector<long> out;
  std::string text((std::istreambuf_iterator<char>(in)), {});
  for (std::size_t at = 0; at < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[at])) == 0) {
      ++at;
      continue;
    }
    std::size_t used = 0;
    out.push_back(std::stol(text.substr(at, 12), &used));
    at += used;
  }
  return out;
}

// The pixels the standard gives, from the json's samples: 16-bit ones rounded to 8 bits as
// v·255/65535.
std::vector<std::uint32_t> expectedPixels(const fs::path& json, bool sixteen) {
  const std::vector<long> v = numbers(json);
  std::vector<std::uint32_t> out;
  const auto eight = [sixteen](long s) {
    return static_cast<std::uint32_t>(
        sixteen ? std::lround(static_cast<double>(s) * 255.0 / 65535.0) : s);
  };
  for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
    out.push_back(eight(v[i + 3]) << 24 | eight(v[i]) << 16 | eight(v[i + 1]) << 8 |
                  eight(v[i + 2]));
  }
  return out;
}

// Empty when the picture is the expected pixels (alpha 0 whatever its RGB), else the first
// difference.
std::string compare(const Picture& picture, const std::vector<std::uint32_t>& want) {
  const auto w = static_cast<std::size_t>(picture.width());
  if (w * static_cast<std::size_t>(picture.height()) != want.size()) {
    return "size " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) +
           " for " + std::to_string(want.size()) + " pixels";
  }
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const std::uint32_t e = want[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)];
      const std::uint32_t got = colourAt(picture, x, y);
      if ((e >> 24) == 0 ? (got >> 24) != 0 : got != e) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel (%d, %d): %08X, expected %08X", x, y, got, e);
        return text;
      }
    }
  }
  return "";
}

std::string unreadable(const std::string& reason) {
  return "image PNG illisible: " + reason + "; enregistrez l'image de nouveau en PNG ou en BMP";
}

// The corrupt files, each with the reason it is refused for.
const std::map<std::string, std::string>& corruptFiles() {
  const std::string signature = unreadable(
      "signature abîmée, sans doute par un transfert en mode texte: transférez le fichier en "
      "binaire");
  const auto depth = [](int bits) {
    return unreadable("profondeur de " + std::to_string(bits) +
                      " bits impossible pour le type de couleur 2");
  };
  static const std::map<std::string, std::string> table = {
      {"xc1n0g08", unreadable("type de couleur 1 inconnu")},
      {"xc9n2c08", unreadable("type de couleur 9 inconnu")},
      {"xcrn0g04", signature},
      {"xcsn0g01", unreadable("somme de contrôle fausse (bloc IDAT)")},
      {"xd0n2c08", depth(0)},
      {"xd3n2c08", depth(3)},
      {"xd9n2c08", depth(99)},
      {"xdtn0g01", unreadable("blocs dans un ordre impossible, ou données de l'image absentes")},
      {"xhdn0g08", unreadable("somme de contrôle fausse (bloc IHDR)")},
      {"xlfn0g04", signature},
      {"xs1n0g01", signature},
      {"xs2n0g01", signature},
      {"xs4n0g01", signature},
      {"xs7n0g01", signature},
  };
  return table;
}

// Every file: a corrupt one refused for its reason, any other read to the pixels its json holds
// (the 16-bit samples rounded here; the json's own 8-bit versions truncate instead).
TEST(PngSuite, EveryFileIsReadToItsPixelsOrRefused) {
  const auto dir = suiteDir();
  if (!dir) GTEST_SKIP() << "no PngSuite";
  int read = 0;
  std::size_t refused = 0;
  for (const auto& entry : fs::directory_iterator(*dir / "png")) {
    const std::string stem = entry.path().stem().string();
    const Bytes file = readAll(entry.path());
    SCOPED_TRACE(stem);
    if (stem[0] == 'x') {
      ASSERT_EQ(corruptFiles().count(stem), 1u);
      EXPECT_EQ(refusal(file), corruptFiles().at(stem));
      ++refused;
      continue;
    }
    EXPECT_TRUE(looksLikePng(file));
    const Picture picture = decodePng(file, {.columns = INT_MAX});
    const bool sixteen = stem.substr(stem.size() - 2) == "16";
    EXPECT_EQ(compare(picture, expectedPixels(*dir / "json" / (stem + ".json"), sixteen)), "");
    ++read;
  }
  EXPECT_EQ(read, 161);
  EXPECT_EQ(refused, corruptFiles().size());
}

// Wider than the kept columns, interlaced: the same first 32 columns whatever is kept.
TEST(PngSuite, KeptColumnsOfAnInterlacedPictureAreItsOwn) {
  const auto dir = suiteDir();
  if (!dir) GTEST_SKIP() << "no PngSuite";
  const Bytes file = readAll(*dir / "png" / "s40i3p04.png");
  const Picture all = decodePng(file, {.columns = INT_MAX});
  const Picture kept = decodePng(file);
  ASSERT_EQ(all.keptWidth(), 40);
  EXPECT_EQ(kept.keptWidth(), Picture::kKeptColumns);
  EXPECT_EQ(kept.width(), 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < Picture::kKeptColumns; ++x)
      ASSERT_EQ(colourAt(kept, x, y), colourAt(all, x, y)) << x << ", " << y;
}

// ---- fixtures ---------------------------------------------------------------------------------

Bytes rgbaPng(const test::TestImage& image, int idatChunks = 1) {
  test::PngLayout layout;
  layout.width = static_cast<std::uint32_t>(image.width);
  layout.height = static_cast<std::uint32_t>(image.height);
  layout.idatChunks = idatChunks;
  layout.row = [&image](std::uint32_t y) {
    Bytes out;
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t c = image.at(x, static_cast<int>(y));
      out.insert(out.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)});
    }
    return out;
  };
  return test::makePng(layout);
}

const test::TestImage& shades() {
  static const test::TestImage image = test::sampleImage(13, 6, test::shadesAndOthers());
  return image;
}

// Palette indices packed at `depth` bits, the leftmost pixel highest.
Bytes packed(const std::vector<unsigned>& indices, int depth) {
  Bytes out((indices.size() * static_cast<std::size_t>(depth) + 7) / 8);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::size_t bit = i * static_cast<std::size_t>(depth);
    out[bit / 8] |= static_cast<std::uint8_t>(indices[i] << (8 - depth - bit % 8));
  }
  return out;
}

// A 40 × 2 indexed picture of `colours` palette entries (grays), all pixels 0 but `bad` at
// (x, 1).
Bytes indexedPng(int depth, unsigned colours, unsigned bad, int x) {
  test::PngLayout layout;
  layout.width = 40;
  layout.height = 2;
  layout.depth = static_cast<std::uint8_t>(depth);
  layout.colourType = 3;
  for (unsigned i = 0; i < colours; ++i)
    layout.palette.insert(layout.palette.end(), 3, static_cast<std::uint8_t>(i));
  layout.row = [=](std::uint32_t y) {
    std::vector<unsigned> indices(40, 0);
    if (y == 1) indices[static_cast<std::size_t>(x)] = bad;
    return packed(indices, depth);
  };
  return test::makePng(layout);
}

Bytes flipped(Bytes bytes, std::size_t at) {
  bytes[at] ^= 0x40;
  return bytes;
}

std::size_t find(const Bytes& b, std::string_view text) {
  return static_cast<std::size_t>(std::search(b.begin(), b.end(), text.begin(), text.end()) -
                                  b.begin());
}

// ---- reading ----------------------------------------------------------------------------------

TEST(PngDecoder, ReadsColoursAndAlphaAsTheyAre) {
  std::vector<std::uint32_t> colours = test::shadesAndOthers();
  colours.push_back(0x80C0C0C0);
  colours.push_back(0x00FFFFFF);
  const auto image = test::sampleImage(13, 6, colours);
  for (const int parts : {1, 3}) {
    const Picture picture = decodePng(rgbaPng(image, parts));
    EXPECT_TRUE(test::samePixels(picture, image)) << parts << " IDAT chunks";
  }
}

// A palette index past the palette, in the kept columns or past them, at every indexed depth.
TEST(PngDecoder, IndexPastThePaletteIsRefused) {
  struct Case {
    int depth;
    unsigned colours;
    unsigned bad;
  };
  for (const Case c : {Case{1, 1, 1}, Case{2, 3, 3}, Case{4, 13, 15}, Case{8, 5, 200}}) {
    SCOPED_TRACE("depth " + std::to_string(c.depth));
    const std::string reason =
        unreadable("index de palette " + std::to_string(c.bad) + " hors de la palette (" +
                   std::to_string(c.colours) + (c.colours > 1 ? " couleurs)" : " couleur)"));
    EXPECT_EQ(refusal(indexedPng(c.depth, c.colours, c.bad, 3)), reason);
    EXPECT_EQ(refusal(indexedPng(c.depth, c.colours, c.bad, 39)), reason);
    // The last entry is inside.
    const Picture last = decodePng(indexedPng(c.depth, c.colours, c.colours - 1, 3));
    const auto gray = static_cast<std::uint32_t>(c.colours - 1);
    EXPECT_EQ(colourAt(last, 3, 1), 0xFF000000u | gray << 16 | gray << 8 | gray);
  }
}

// Indexed rows at every depth give the picture their colours give as RGBA: the same entries in
// the same order, the same exact colours past a full palette (8 bits: more other colours than it
// holds), whatever the width (rows ending inside a byte) and whatever columns are kept (an index
// met only past them is never interned). The palette holds a transparent entry, a colour twice
// and a translucent one.
TEST(PngDecoder, IndexedRowsReadAsTheirColours) {
  std::vector<std::uint32_t> entries = {0x00123456, 0xFFFFFFFF, 0xFFFFFFFF, 0x80C0C0C0};
  for (std::uint32_t i = 0; entries.size() < 256; ++i) {
    const std::uint32_t c = 0xFF000000u | (0x0A0B0Cu + i * 0x010305u);
    if (std::none_of(kShades.begin(), kShades.end(), [c](const Shade& s) { return s.argb == c; }))
      entries.push_back(c);
  }
  for (const int depth : {1, 2, 4, 8}) {
    const auto count = std::size_t{1} << depth;
    for (const int width : {1, 3, 5, 13, 31, 33, 40}) {
      SCOPED_TRACE("depth " + std::to_string(depth) + ", width " + std::to_string(width));
      const bool widerThanKept = width > Picture::kKeptColumns;
      test::TestImage image{width, 300, {}};
      std::vector<std::vector<unsigned>> indices(300);
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < width; ++x) {
          const auto mix = static_cast<unsigned>(x * 7 + y * 13 + x * y);
          const unsigned index =
              x >= Picture::kKeptColumns
                  ? static_cast<unsigned>(count - 1)
                  : mix % static_cast<unsigned>(widerThanKept ? count - 1 : count);
          indices[static_cast<std::size_t>(y)].push_back(index);
          image.argb.push_back(entries[index]);
        }
      }
      test::PngLayout layout;
      layout.width = static_cast<std::uint32_t>(width);
      layout.height = static_cast<std::uint32_t>(image.height);
      layout.depth = static_cast<std::uint8_t>(depth);
      layout.colourType = 3;
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = entries[i];
        layout.palette.insert(layout.palette.end(),
                              {static_cast<std::uint8_t>(c >> 16),
                               static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
        layout.transparency.push_back(static_cast<std::uint8_t>(c >> 24));
      }
      layout.row = [&](std::uint32_t y) { return packed(indices[y], depth); };
      const Bytes indexed = test::makePng(layout);
      const Bytes rgba = rgbaPng(image);
      for (const int columns : {Picture::kKeptColumns, INT_MAX}) {
        const Picture got = decodePng(indexed, {.columns = columns});
        const Picture want = decodePng(rgba, {.columns = columns});
        EXPECT_EQ(want.hasExactColours(), depth == 8);
        ASSERT_EQ(got.keptWidth(), want.keptWidth());
        EXPECT_EQ(got.argbPalette(), want.argbPalette());
        ASSERT_EQ(got.hasExactColours(), want.hasExactColours());
        for (int y = 0; y < image.height; ++y) {
          for (int x = 0; x < got.keptWidth(); ++x) {
            ASSERT_EQ(got.row(y)[x], want.row(y)[x]) << x << ", " << y;
            ASSERT_EQ(colourAt(got, x, y), colourAt(want, x, y)) << x << ", " << y;
          }
        }
      }
    }
  }
}

// An indexed picture of `palette` (0xAARRGGBB, alpha through tRNS) at `depth`, each pixel's index
// given by `index` (x, y).
Bytes paletteImagePng(int depth, int width, int height, const std::vector<std::uint32_t>& palette,
                      const std::function<unsigned(int, int)>& index, int idatChunks = 1) {
  test::PngLayout layout;
  layout.idatChunks = idatChunks;
  layout.width = static_cast<std::uint32_t>(width);
  layout.height = static_cast<std::uint32_t>(height);
  layout.depth = static_cast<std::uint8_t>(depth);
  layout.colourType = 3;
  for (const std::uint32_t c : palette) {
    layout.palette.insert(layout.palette.end(),
                          {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c)});
    layout.transparency.push_back(static_cast<std::uint8_t>(c >> 24));
  }
  layout.row = [=](std::uint32_t y) {
    std::vector<unsigned> indices;
    for (int x = 0; x < width; ++x) indices.push_back(index(x, static_cast<int>(y)));
    return packed(indices, depth);
  };
  return test::makePng(layout);
}

// Pictures whose every column is kept, rows of whole bytes, tall enough for many blocks of rows:
// the same picture as their colours give as RGBA, whatever the palette's order against the
// picture's entries (in it, reversed, the five colours of a sheet), short palettes, translucent
// and transparent entries, colours first met late, an index never met below the ones used, more
// than 16 colours and more than a picture's palette holds at 8 bits.
TEST(PngDecoder, IndexedPicturesOfWholeRowsReadAsTheirColours) {
  std::vector<std::uint32_t> entriesInOrder = {
      0x00000000, test::kArgbWhite,     0xFF102030, test::kArgbDarkGray,
      0xFF405060, test::kArgbLightGray, 0x80708090, test::kArgbBlack};
  for (std::uint32_t i = 0; entriesInOrder.size() < 256; ++i) {
    const std::uint32_t c = 0xFF000000u | (0x0A0B0Cu + i * 0x010305u);
    if (std::none_of(kShades.begin(), kShades.end(), [c](const Shade& s) { return s.argb == c; }))
      entriesInOrder.push_back(c);
  }
  std::vector<std::uint32_t> reversed(entriesInOrder.rbegin(), entriesInOrder.rend());
  const std::vector<std::uint32_t> sheet = {0xFFFF00FF, test::kArgbWhite, test::kArgbLightGray,
                                            test::kArgbDarkGray, test::kArgbBlack};
  struct Case {
    const char* name;
    const std::vector<std::uint32_t>* palette;
    std::size_t colours;  // the palette's first ones, at most 2^depth
    // The indices used: below `used`, below `usedLater` from row `later` on; from 1 if `skipZero`.
    unsigned used;
    int later;
    unsigned usedLater;
    bool skipZero;
  };
  const std::vector<Case> cases = {
      {"in the picture's order", &entriesInOrder, 256, 256, 0, 256, false},
      {"reversed", &reversed, 256, 256, 0, 256, false},
      {"a sheet's five colours", &sheet, 5, 5, 0, 5, false},
      {"short, every index used", &reversed, 3, 3, 0, 3, false},
      {"colours first met late", &entriesInOrder, 256, 2, 5000, 256, false},
      {"the next colour met late", &reversed, 256, 3, 4000, 4, false},
      {"index 0 never met", &reversed, 256, 256, 0, 256, true},
      {"twenty colours", &reversed, 20, 12, 3000, 20, false},
  };
  for (const int depth : {1, 2, 4, 8}) {
    const auto count = std::size_t{1} << depth;
    for (const int width : {8, 16, 24, 32, 1024}) {
      const int height = width == 1024 ? 100 : 3 * 16384 / width + 5;
      for (const Case& c : cases) {
        const std::size_t colours = std::min(c.colours, count);
        SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(depth) + ", width " +
                     std::to_string(width));
        const std::vector<std::uint32_t> palette(c.palette->begin(),
                                                 c.palette->begin() + static_cast<long>(colours));
        const auto index = [&](int x, int y) {
          const auto first = c.skipZero && colours > 1 ? 1u : 0u;
          const auto n = static_cast<unsigned>(
              std::min<std::size_t>(colours, y >= c.later ? c.usedLater : c.used));
          const auto mix = static_cast<unsigned>(x * 7 + y * 13 + x * y / 5);
          return first + mix % std::max(1u, n - first);
        };
        test::TestImage image{width, height, {}};
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) image.argb.push_back(palette[index(x, y)]);
        const DecodeOptions all{.columns = INT_MAX};
        const Picture got = decodePng(paletteImagePng(depth, width, height, palette, index), all);
        const Picture want = decodePng(rgbaPng(image), all);
        EXPECT_EQ(got.argbPalette(), want.argbPalette());
        EXPECT_TRUE(got == want);
      }
    }
  }
}

// An index past a short palette in whole rows, in any row of a tall picture: refused for the
// first one in the order of the pixels, as when some columns are not kept (the rows then read one
// by one), and so for every cut of the file, whichever of the cut and the index comes first.
TEST(PngDecoder, IndexPastAShortPaletteIsRefusedInWholeRowsAsInRows) {
  const auto reason = [](const Bytes& bytes, int columns) {
    try {
      decodePng(bytes, {.columns = columns});
    } catch (const PictureError& e) {
      return std::string(e.what());
    }
    return std::string("(read)");
  };
  for (const int depth : {1, 2, 4, 8}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    const unsigned colours = depth == 1 ? 1 : (1u << depth) - 1;
    const std::vector<std::uint32_t> palette(colours, test::kArgbBlack);
    constexpr int kWidth = 16;
    constexpr int kHeight = 4000;
    // Row 2500 holds the index past the palette at column 9 and again at 12; row 1200 holds one
    // at 14 in the file cut short.
    const auto badIndex = [=](int x, int y) -> unsigned {
      if (y == 2500 && (x == 9 || x == 12)) return colours;
      return static_cast<unsigned>(x + y) % colours;
    };
    const Bytes file = paletteImagePng(depth, kWidth, kHeight, palette, badIndex);
    const std::string outside =
        unreadable("index de palette " + std::to_string(colours) + " hors de la palette (" +
                   std::to_string(colours) + (colours > 1 ? " couleurs)" : " couleur)"));
    EXPECT_EQ(reason(file, kWidth), outside);
    EXPECT_EQ(reason(file, kWidth - 1), outside);
    const auto cutIndex = [=](int x, int y) {
      return y == 1200 && x == 14 ? colours : static_cast<unsigned>(x * y) % colours;
    };
    // Many chunks of image data, so that a cut leaves some rows whole.
    const Bytes cut = paletteImagePng(depth, kWidth, kHeight, palette, cutIndex, 64);
    const std::size_t idat = find(cut, "IDAT");
    for (std::size_t size = idat; size < cut.size(); size += 5) {
      const Bytes part(cut.begin(), cut.begin() + static_cast<long>(size));
      ASSERT_EQ(reason(part, kWidth), reason(part, kWidth - 1)) << size << " bytes";
    }
  }
}

// A palette PNG cut into 16×16 cells (every column kept, so its rows go a block at a time), whole
// and with cells cut at the right and bottom edges, in both orders: the same text as its cells
// stacked in a column (cut parts transparent), on one thread and on several.
TEST(PngDecoder, PaletteGridReadsAsItsCellsInAColumn) {
  const std::vector<std::uint32_t> palette = {0xFFFF00FF,           test::kArgbWhite,
                                              test::kArgbLightGray, test::kArgbDarkGray,
                                              test::kArgbBlack,     0x00000000};
  const auto index = [](int x, int y) {
    return static_cast<unsigned>(x / 3 + y / 5 + (x / 16) * (y / 16)) % 5;
  };
  ConvertSettings settings;
  settings.size = SpriteSize::Small;
  settings.generalName = "sprite";
  const auto text = [&](const PixelSource& source, const ConversionThreads& threads) {
    StringSink sink(0);
    convertSheet(source, countSprites(source, SpriteSize::Small), settings, threads, sink);
    return sink.take();
  };
  for (const auto& [width, height] : {std::pair{16 * 24, 16 * 40}, {16 * 23 + 5, 16 * 41 + 3}}) {
    for (const CellOrder order : {CellOrder::Rows, CellOrder::Columns}) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) +
                   (order == CellOrder::Rows ? ", rows" : ", columns"));
      const Picture picture =
          decodePng(paletteImagePng(8, width, height, palette, index), {.columns = INT_MAX});
      const GridSource grid(picture, SpriteSize::Small, order);
      const int across = (width + 15) / 16;
      const int down = (height + 15) / 16;
      const auto stacked = [&](int x, int y) {
        const int cell = y / 16;
        const int cx = order == CellOrder::Rows ? cell % across : cell / down;
        const int cy = order == CellOrder::Rows ? cell / across : cell % down;
        const int px = cx * 16 + x;
        const int py = cy * 16 + y % 16;
        return px < width && py < height ? index(px, py) : 5u;
      };
      const Picture column =
          decodePng(paletteImagePng(8, 16, 16 * across * down, palette, stacked));
      const std::string want = text(column, ConversionThreads{1, 0});
      for (const ConversionThreads threads :
           {ConversionThreads{1, 0}, ConversionThreads{3, 7}, ConversionThreads{8, 50}})
        EXPECT_EQ(text(grid, threads), want) << threads.threads << " threads";
    }
  }
}

// Every cut of a file is refused with a reason of its own, never read as another picture; a
// cut inside the end chunk too (the pixels are all there, but so a cut download is told).
TEST(PngDecoder, EveryCutIsRefusedWithAReason) {
  std::vector<std::pair<std::string, Bytes>> files = {
      {"rgba", rgbaPng(shades(), 2)},
      {"indexed", indexedPng(2, 4, 3, 5)},
  };
  if (const auto dir = suiteDir()) {
    for (const char* name : {"basi0g01", "basi3p02", "basi6a16", "ctzn0g04"})
      files.emplace_back(name, readAll(*dir / "png" / (std::string(name) + ".png")));
  }
  for (const auto& [name, file] : files) {
    ASSERT_EQ(refusal(file), "(read)") << name;
    for (std::size_t n = 0; n < file.size(); ++n) {
      const std::string reason =
          refusal(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
      EXPECT_TRUE(reason.starts_with("image PNG illisible: ") &&
                  reason.ends_with("; enregistrez l'image de nouveau en PNG ou en BMP"))
          << name << " cut to " << n << ": " << reason;
      EXPECT_EQ(reason.find("libspng"), std::string::npos) << name << " cut to " << n;
    }
  }
}

// A picture of `width` × `height` declared, its rows given by `row` (RGBA 8).
Bytes declaring(std::uint32_t width, std::uint32_t height, std::function<Bytes(std::uint32_t)> row,
                std::uint32_t scanlines = 0) {
  test::PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.row = std::move(row);
  layout.scanlines = scanlines;
  return test::makePng(layout);
}

TEST(PngDecoder, DamageIsRefusedWithItsReason) {
  const Bytes png = rgbaPng(shades());
  const std::size_t idat = find(png, "IDAT");
  const Bytes header = Bytes(png.begin() + 16, png.begin() + 29);
  const auto withHeader = [](Bytes h, std::size_t at, std::uint8_t value, const Bytes& rest) {
    h[at] = value;
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const Bytes chunk = test::pngChunk("IHDR", h);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  };
  const Bytes afterHeader(png.begin() + 33, png.end());
  const Bytes garbage = [&] {
    Bytes data = {0x78, 0x9C};
    data.insert(data.end(), 200, 0xFF);
    Bytes out(png.begin(), png.begin() + 33);
    for (const Bytes& c : {test::pngChunk("IDAT", data), test::pngChunk("IEND", {})})
      out.insert(out.end(), c.begin(), c.end());
    return out;
  }();
  const Bytes badFilter = [] {
    test::PngLayout layout;
    layout.width = 4;
    layout.height = 2;
    layout.depth = 8;
    layout.colourType = 0;
    // The row's first byte follows the filter byte 0 the fixture writes: as scanline 1 it is 7.
    layout.row = [](std::uint32_t n) { return n == 0 ? Bytes{1, 2, 3, 4, 7} : Bytes{1, 2, 3}; };
    layout.height = 2;
    return test::makePng(layout);
  }();
  const Bytes noPalette = [] {
    test::PngLayout layout;
    layout.width = 4;
    layout.height = 1;
    layout.colourType = 3;
    layout.row = [](std::uint32_t) { return Bytes(4, 0); };
    return test::makePng(layout);
  }();
  const Bytes text = {'n', 'o', 't', 'e', 0, 'h', 'i'};
  const Bytes damagedText =
      flipped(test::withChunkBeforeEnd(png, test::pngChunk("tEXt", text)), png.size() - 12 + 9);
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {flipped(png, idat + 6), unreadable("somme de contrôle fausse (bloc IDAT)")},
      {flipped(png, 17), unreadable("somme de contrôle fausse (bloc IHDR)")},
      {damagedText, unreadable("somme de contrôle fausse (bloc tEXt)")},
      {garbage, unreadable("données endommagées ou incomplètes")},
      {badFilter, unreadable("données endommagées ou incomplètes")},
      {noPalette, unreadable("palette absente")},
      {declaring(
           16384, 8192, [](std::uint32_t) { return Bytes(16384 * 4, 0); }, 3),
       unreadable("données compressées trop courtes pour la taille déclarée")},
      {withHeader(header, 3, 0, afterHeader),
       "largeur ou hauteur nulle; enregistrez l'image de nouveau en PNG ou en BMP"},
      {withHeader(header, 4, 0x80, afterHeader), imageTooLarge(13, 2147483654)},
      {declaring(
           100000, 100000, [](std::uint32_t) { return Bytes(); }, 1),
       imageTooLarge(100000, 100000)},
      {test::withChunkBeforeEnd(png, test::pngChunk("ABCD", {})),
       unreadable("bloc indispensable inconnu")},
  };
  for (const auto& [file, reason] : cases) EXPECT_EQ(refusal(file), reason);
}

// Wider than the kept columns and past a full palette: the first 32 columns are the same, exact
// colours included, whatever is kept.
TEST(PngDecoder, KeepsOnlyTheColumnsAsked) {
  test::TestImage image{40, 9, {}};
  for (std::uint32_t i = 0; i < 40 * 9; ++i) image.argb.push_back(0xFF000000u | i * 0x010203u);
  const Bytes file = rgbaPng(image);
  const Picture all = decodePng(file, {.columns = INT_MAX});
  const Picture kept = decodePng(file);
  ASSERT_TRUE(kept.hasExactColours());
  EXPECT_EQ(all.keptWidth(), 40);
  EXPECT_EQ(kept.keptWidth(), Picture::kKeptColumns);
  EXPECT_EQ(kept.width(), 40);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      ASSERT_EQ(colourAt(all, x, y), image.at(x, y)) << x << ", " << y;
      if (x < Picture::kKeptColumns) {
        ASSERT_EQ(colourAt(kept, x, y), image.at(x, y)) << x << ", " << y;
      }
    }
  }
}

// Past libpng's default limit of a million rows, as far as a bitmap may go.
TEST(PngDecoder, ReadsPicturesTallerThanAMillionRows) {
  constexpr std::uint32_t kRows = 1'100'001;
  test::PngLayout layout;
  layout.width = 3;
  layout.height = kRows;
  layout.depth = 1;
  layout.colourType = 0;
  layout.row = [](std::uint32_t y) {
    return Bytes{static_cast<std::uint8_t>(y % 3 == 0 ? 0xA0 : 0)};
  };
  const Picture picture = decodePng(test::makePng(layout));
  ASSERT_EQ(picture.height(), static_cast<int>(kRows));
  for (const int y : {0, 1, 999'999, 1'000'000, 1'100'000}) {
    EXPECT_EQ(colourAt(picture, 0, y), y % 3 == 0 ? test::kArgbWhite : test::kArgbBlack) << y;
    EXPECT_EQ(colourAt(picture, 1, y), test::kArgbBlack) << y;
  }
}

// A chunk of image data larger than the limit set on other chunks is read; a text chunk that
// inflates past it is refused when the limit is reached, not once inflated.
TEST(PngDecoder, ChunkLimitsSpareTheImageData) {
  std::uint32_t seed = 1;
  test::PngLayout noise;
  noise.width = 1024;
  noise.height = 2400;
  noise.row = [&seed](std::uint32_t) {
    Bytes out(1024 * 4);
    for (auto& b : out) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    return out;
  };
  const Bytes big = test::makePng(noise);
  ASSERT_GT(big.size(), std::size_t{9} << 20);
  EXPECT_EQ(decodePng(big).height(), 2400);

  Bytes bomb = {'n', 'o', 't', 'e', 0, 0};
  {
    const Bytes zeros(std::size_t{64} << 20, 0);
    uLongf length = compressBound(zeros.size());
    Bytes packedZeros(length);
    ASSERT_EQ(compress2(packedZeros.data(), &length, zeros.data(), zeros.size(), 9), Z_OK);
    bomb.insert(bomb.end(), packedZeros.begin(),
                packedZeros.begin() + static_cast<std::ptrdiff_t>(length));
  }
  EXPECT_EQ(refusal(test::withChunkBeforeEnd(rgbaPng(shades()), test::pngChunk("zTXt", bomb))),
            "image PNG illisible: métadonnées de plus de 8 Mio; enregistrez l'image sans "
            "ses métadonnées");
}

// ---- memory -----------------------------------------------------------------------------------

struct ChildRun {
  int status = -1;  // 0 read, 1 refused, 2 out of memory
  long peakKiB = 0;
};

// Decodes the file in a child process: how it ended and its peak resident size.
ChildRun decodeInChild(const Bytes& file) {
  const pid_t pid = fork();
  if (pid == 0) {
    int status = 0;
    try {
      decodePng(file);
    } catch (const PictureError&) {
      status = 1;
    } catch (const std::bad_alloc&) {
      status = 2;
    }
    _exit(status);
  }
  ChildRun run;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return run;
  run.status = WEXITSTATUS(status);
  run.peakKiB = usage.ru_maxrss;
  return run;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The case: 16384 × 8192 RGBA, 512 MiB as pixels, read holding its first columns only;
// a tiny file declaring as much is refused at the cost of almost nothing.
TEST(PngDecoder, LargePictureCostsItsKeptColumnsOnly) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory is no measure";
  const Bytes gradient = declaring(16384, 8192, [](std::uint32_t y) {
    Bytes row;
    row.reserve(16384 * 4);
    for (std::uint32_t x = 0; x < 16384; ++x) {
      row.insert(row.end(), {static_cast<std::uint8_t>(x * 255 / 16383),
                             static_cast<std::uint8_t>(y * 255 / 8191), 128, 255});
    }
    return row;
  });
  const ChildRun large = decodeInChild(gradient);
  EXPECT_EQ(large.status, 0);
  EXPECT_LT(large.peakKiB, 256 * 1024) << "file of " << gradient.size() << " bytes";
  const Bytes tiny = declaring(
      16384, 8192, [](std::uint32_t) { return Bytes(16384 * 4, 0); }, 3);
  const ChildRun small = decodeInChild(tiny);
  EXPECT_EQ(small.status, 1);
  EXPECT_LT(small.peakKiB, 64 * 1024);
  std::cout << "peak " << large.peakKiB / 1024 << " MiB (file of " << gradient.size() / 1024
            << " KiB), tiny: " << small.peakKiB / 1024 << " MiB\n";
}

}  // namespace
}  // namespace ky
