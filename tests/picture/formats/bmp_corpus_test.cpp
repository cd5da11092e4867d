// The public bitmap corpus beside the checkout (../shared/bmpsuite): good files read to their
// reference rendering, bad ones are refused, questionable ones as decided below, and none of them
// reads differently twice.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "picture/formats/bmp_decoder.h"
#include "picture/formats/picture_format.h"
#include "picture/model/picture_error.h"

namespace ky {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// What Ky does with each corpus file. Read: compared with its reference rendering (the one named
// in reference.tsv unless given here). Refuse: the reason, exactly.
struct Decision {
  bool read = true;
  std::string reasonOrReference;
  int offBy = 0;  // how far a channel may be from the reference
};

Decision read(std::string reference = {}) {
  return {true, std::move(reference)};
}
// The reference quantised the source on its own: no rule from the file's channels gives it.
Decision readNear(int offBy) {
  return {true, {}, offBy};
}
Decision refuse(std::string reason) {
  return {false, std::move(reason)};
}

const std::map<std::string, Decision>& decisions() {
  const std::string again = "; enregistrez l'image de nouveau en PNG ou en BMP";
  const std::string header = "en-tête impossible: ";
  const std::string variant = "variante BMP non prise en charge: ";
  static const std::map<std::string, Decision> table = {
      // Header fields that do not matter to decoding: read, they are the 1-bit test picture.
      {"b/badbitssize.bmp", read("pal1.png")},
      {"b/baddens1.bmp", read("pal1.png")},
      {"b/baddens2.bmp", read("pal1.png")},
      {"b/badfilesize.bmp", read("pal1.png")},
      {"b/badbitcount.bmp", refuse(header + "30000 bits par pixel" + again)},
      {"b/badheadersize.bmp", refuse(header + "taille d'en-tête 66" + again)},
      {"b/badpalettesize.bmp",
       refuse(header + "palette de 305402420 couleurs plus grande que le fichier" + again)},
      {"b/badplanes.bmp", refuse("nombre de plans 30000 au lieu de 1" + again)},
      {"b/badrle.bmp", refuse("flux RLE qui déborde de la ligne" + again)},
      {"b/badrlebis.bmp", refuse("flux RLE qui déborde de l'image" + again)},
      {"b/badrleter.bmp", refuse("flux RLE qui déborde de l'image" + again)},
      {"b/badrle4.bmp", refuse("flux RLE qui déborde de la ligne" + again)},
      {"b/badrle4bis.bmp", refuse("flux RLE qui déborde de l'image" + again)},
      {"b/badrle4ter.bmp", refuse("flux RLE qui déborde de l'image" + again)},
      {"b/badwidth.bmp", refuse(header + "largeur négative (-127)" + again)},
      {"b/pal8badindex.bmp",
       refuse("index de palette 102 hors de la palette (101 couleurs)" + again)},
      // Rows past what a bitmap's 32-bit sizes can count: a damaged header, not a big picture.
      {"b/reallybig.bmp", refuse("dimensions impossibles: 3000000 × 2000000 pixels ne tiennent pas "
                                 "dans un fichier de 24630 octets; enregistrez l'image de nouveau "
                                 "en PNG ou en BMP")},
      // A zero blue mask is a channel that is always 0.
      {"b/rgb16-880.bmp", read()},
      {"b/rletopdown.bmp", refuse(header + "RLE avec des lignes de haut en bas" + again)},
      {"b/shortfile.bmp", refuse("données de pixels tronquées" + again)},
      {"q/pal1huffmsb.bmp", refuse(variant + "compression Huffman" + again)},
      {"q/pal1p1.bmp", read()},
      {"q/pal2.bmp", read()},
      {"q/pal2color.bmp", read()},
      // Skipped and never reached pixels are no colour: the transparent rendering.
      {"q/pal4rlecut.bmp", read()},
      {"q/pal4rletrns.bmp", read()},
      {"q/pal8rlecut.bmp", read()},
      {"q/pal8rletrns.bmp", read()},
      {"q/pal8offs.bmp", read()},
      {"q/pal8os2-hs.bmp", read()},
      {"q/pal8os2-sz.bmp", read()},
      {"q/pal8os2sp.bmp", read()},
      {"q/pal8os2v2-16.bmp", read()},
      {"q/pal8os2v2-40sz.bmp", read()},
      {"q/pal8os2v2-sz.bmp", read()},
      {"q/pal8os2v2.bmp", read()},
      {"q/pal8oversizepal.bmp", read()},
      {"q/rgb16-231.bmp", read()},
      {"q/rgb16-3103.bmp", read()},
      {"q/rgb16faketrns.bmp", read()},
      {"q/rgb24jpeg.bmp", refuse(variant + "JPEG intégré" + again)},
      {"q/rgb24png.bmp", refuse(variant + "PNG intégré" + again)},
      {"q/rgb24largepal.bmp", read()},
      {"q/rgb24lprof.bmp", read()},
      {"q/rgb24rle24.bmp", refuse(variant + "compression RLE24" + again)},
      // 11-bit channels rounded to 8 bits are off by one from the reference in 128 pixels (taking
      // their top bits, in 1408).
      {"q/rgb32-111110.bmp", readNear(1)},
      {"q/rgb32-7187.bmp", read()},
      {"q/rgb32-xbgr.bmp", read()},
      {"q/rgb32fakealpha.bmp", read()},
      {"q/rgb32h52.bmp", read()},
      {"q/rgba16-1924.bmp", read()},
      {"q/rgba16-4444.bmp", read()},
      {"q/rgba16-5551.bmp", read()},
      {"q/rgba32-1.bmp", read()},
      {"q/rgba32-1010102.bmp", read()},
      {"q/rgba32-2.bmp", read()},
      {"q/rgba32-61754.bmp", read()},
      {"q/rgba32-81284.bmp", read()},
      {"q/rgba32abf.bmp", read()},
      {"q/rgba32h56.bmp", read()},
      {"q/rgba64.bmp", refuse(variant + "64 bits par pixel" + again)},
      {"x/ba-bm.bmp", read()},
  };
  return table;
}

std::optional<fs::path> corpusDir() {
  const char* source = std::getenv("KY_SOURCE_DIR");
  if (source == nullptr) return std::nullopt;
  const fs::path dir = fs::path(source) / ".." / "shared" / "bmpsuite";
  if (!fs::is_regular_file(dir / "reference.tsv")) return std::nullopt;
  return dir;
}

Bytes readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every column kept, so that the whole picture is compared with its reference.
constexpr DecodeOptions kEveryColumn{.columns = std::numeric_limits<int>::max()};

// A kept pixel's colour 0xAARRGGBB, alpha 0 as 0.
std::uint32_t colourAt(const Picture& p, int x, int y) {
  const std::uint32_t c = p.argbRow(y) != nullptr ? p.argbRow(y)[x] : p.argbPalette()[p.row(y)[x]];
  return (c >> 24) == 0 ? 0 : c;
}

// reference.tsv: file, TAB, the reference renderings separated by spaces (none for some).
std::map<std::string, std::vector<std::string>> references(const fs::path& dir) {
  std::map<std::string, std::vector<std::string>> out;
  std::ifstream in(dir / "reference.tsv");
  std::string line;
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::istringstream names(line.substr(tab + 1));
    auto& list = out[line.substr(0, tab)];
    for (std::string n; names >> n;) list.push_back(n);
  }
  return out;
}

// Empty when the picture shows the reference exactly, colour for colour (alpha 0 whatever its
// RGB); else what differs.
std::string compare(const Picture& picture, const fs::path& png, int offBy) {
  if (!fs::is_regular_file(png)) return "no reference " + png.string();
  const Bytes pngBytes = readAll(png);
  const Picture ref = decodePicture(pngBytes, kEveryColumn);
  if (ref.width() != picture.width() || ref.height() != picture.height()) return "size differs";
  int wrong = 0;
  std::string first;
  for (int y = 0; y < ref.height(); ++y) {
    for (int x = 0; x < ref.width(); ++x) {
      const std::uint32_t want = colourAt(ref, x, y);
      const std::uint32_t got = colourAt(picture, x, y);
      const std::int32_t value =
          (want >> 24) != 0xFF ? Picture::kTranslucent
                               : static_cast<std::int32_t>(((want >> 16) & 0xFF) | (want & 0xFF00) |
                                                           ((want & 0xFF) << 16));
      bool near = (got >> 24) == (want >> 24);
      for (int shift = 0; shift < 24; shift += 8) {
        near = near && std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                static_cast<int>((want >> shift) & 0xFF)) <= offBy;
      }
      const bool same = (want >> 24) == 0 ? (got >> 24) == 0
                        : offBy == 0
                            ? got == want && picture.point(x, y) == value
                            : near && classifyPixel(picture.point(x, y)) == classifyPixel(value);
      if (!same && wrong++ == 0) {
        std::ostringstream s;
        s << "(" << x << ", " << y << ") got " << std::hex << got << " want " << want;
        first = s.str();
      }
    }
  }
  return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ, first " + first;
}

struct Outcome {
  std::optional<Picture> picture;
  std::string error;
};

Outcome decode(const Bytes& bytes) {
  try {
    return {decodeBmp(bytes, kEveryColumn), {}};
  } catch (const PictureError& e) {
    return {std::nullopt, e.what()};
  }
}

// What the programs keep: the same decision, and the whole picture's first columns.
void expectKeptColumnsOf(const Outcome& whole, const Bytes& bytes) {
  try {
    const Picture kept = decodePicture(bytes);
    ASSERT_TRUE(whole.picture.has_value());
    const Picture& all = *whole.picture;
    ASSERT_EQ(kept.width(), all.width());
    ASSERT_EQ(kept.height(), all.height());
    ASSERT_EQ(kept.keptWidth(), std::min(all.width(), Picture::kKeptColumns));
    for (int y = 0; y < all.height(); ++y) {
      for (int x = 0; x < kept.keptWidth(); ++x) {
        ASSERT_EQ(kept.point(x, y), all.point(x, y)) << x << ", " << y;
        ASSERT_EQ(colourAt(kept, x, y), colourAt(all, x, y)) << x << ", " << y;
      }
    }
  } catch (const PictureError& e) {
    EXPECT_EQ(e.what(), whole.error);
  }
}

TEST(BmpCorpus, EveryFileAsDecided) {
  const auto dir = corpusDir();
  if (!dir) GTEST_SKIP() << "no ../shared/bmpsuite beside the checkout";
  const auto refs = references(*dir);
  std::set<std::string> seen;
  for (const char* sub : {"g", "b", "q", "x"}) {
    for (const auto& entry : fs::directory_iterator(*dir / sub)) {
      const std::string name = std::string(sub) + "/" + entry.path().filename().string();
      seen.insert(name);
      SCOPED_TRACE(name);
      const Bytes bytes = readAll(entry.path());
      const Outcome first = decode(bytes);
      const Outcome second = decode(bytes);
      EXPECT_EQ(first.error, second.error);
      EXPECT_EQ(first.picture.has_value(), second.picture.has_value());
      if (first.picture && second.picture) {
        EXPECT_TRUE(*first.picture == *second.picture);
      }
      expectKeptColumnsOf(first, bytes);

      Decision d = read();
      if (const auto it = decisions().find(name); it != decisions().end()) {
        d = it->second;
      } else if (std::string(sub) != "g") {
        ADD_FAILURE() << "no decision for this file";
        continue;
      }
      if (!d.read) {
        EXPECT_FALSE(first.picture.has_value());
        EXPECT_EQ(first.error, d.reasonOrReference);
        continue;
      }
      ASSERT_TRUE(first.picture.has_value()) << first.error;
      std::vector<std::string> candidates;
      if (!d.reasonOrReference.empty()) {
        candidates.push_back(d.reasonOrReference);
      } else if (const auto it = refs.find(name); it != refs.end()) {
        candidates = it->second;
      }
      ASSERT_FALSE(candidates.empty()) << "no reference rendering";
      std::string failures;
      for (const auto& c : candidates) {
        const std::string diff = compare(*first.picture, *dir / "reference" / c, d.offBy);
        if (diff.empty()) {
          failures.clear();
          break;
        }
        failures += c + ": " + diff + "; ";
      }
      EXPECT_EQ(failures, "");
    }
  }
  for (const auto& [name, d] : decisions()) {
    EXPECT_TRUE(seen.count(name) != 0) << name << " is gone";
  }
}

}  // namespace
}  // namespace ky
