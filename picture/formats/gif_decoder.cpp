#include "picture/formats/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "picture/model/argb.h"
#include "picture/model/picture_builder.h"
#include "picture/model/picture_error.h"
#include "picture/model/refusal_messages.h"

namespace ky {
namespace {

using Bytes = std::span<const std::uint8_t>;

[[noreturn]] void damaged(const std::string& reason) {
  throw PictureError(unreadableImage("GIF", reason));
}

// The bytes giflib reads, through its input function. It never learns the file's length, so
// running past the end is seen here, whatever error code giflib then gives (some paths give none).
struct Source {
  Bytes bytes;
  std::size_t pos = 0;
  bool ranOut = false;
};

int readInput(GifFileType* gif, GifByteType* out, int length) {
  auto& source = *static_cast<Source*>(gif->UserData);
  const auto wanted = static_cast<std::size_t>(std::max(length, 0));
  const std::size_t n = std::min(wanted, source.bytes.size() - source.pos);
  if (n < wanted) source.ranOut = true;
  if (n > 0) std::memcpy(out, source.bytes.data() + source.pos, n);
  source.pos += n;
  return static_cast<int>(n);
}

struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, CloseGif>;

GifFile openGif(Source& source, int& error) {
  return GifFile(DGifOpen(&source, readInput, &error));
}

// A frame's rows in the order the file gives them: interlaced frames in four passes.
class RowOrder {
 public:
  RowOrder(int height, bool interlaced) : height_(height), interlaced_(interlaced) {}
  // The frame row of the n-th row the file gives.
  int operator()(int n) const {
    if (!interlaced_) return n;
    for (const auto& [first, step] : kPasses) {
      const int rows = first < height_ ? (height_ - first + step - 1) / step : 0;
      if (n < rows) return first + n * step;
      n -= rows;
    }
    return n;  // unreachable for n < height
  }

 private:
  static constexpr std::array<std::pair<int, int>, 4> kPasses = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
  int height_;
  bool interlaced_;
};

// The pixels a frame's data gives before it fails, counted again from the start of the file: a
// row that fails does not say how far it got, so the failing frame is read a pixel at a time.
std::int64_t pixelsBeforeFailure(Bytes bytes, int failingFrame) {
  Source source{bytes};
  int error = 0;
  const GifFile gif = openGif(source, error);
  if (!gif) return 0;
  std::vector<GifPixelType> line;
  for (int frame = 0;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return 0;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return 0;
      while (block != nullptr)
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return 0;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) == GIF_ERROR) return 0;
    const int width = gif->Image.Width;
    const std::int64_t pixels = std::int64_t{width} * gif->Image.Height;
    if (frame++ == failingFrame) {
      std::int64_t n = 0;
      GifPixelType pixel = 0;
      while (n < pixels && DGifGetLine(gif.get(), &pixel, 1) == GIF_OK) ++n;
      return n;
    }
    line.resize(static_cast<std::size_t>(width));
    for (int y = 0; y < gif->Image.Height; ++y)
      if (DGifGetLine(gif.get(), line.data(), width) == GIF_ERROR) return 0;
  }
}

// Where a frame's chain of data blocks ends: the offset of its empty block, or the file's end.
std::size_t endOfBlocks(Bytes bytes, std::size_t at) {
  while (at < bytes.size() && bytes[at] != 0) at += std::size_t{bytes[at]} + 1;
  return std::min(at, bytes.size());
}

constexpr std::uint8_t kFolded = Picture::kPaletteSize - 1;

class GifDecoding {
 public:
  GifDecoding(Bytes bytes, const DecodeOptions& options) : options_(options) {
    source_.bytes = bytes;
  }

  Picture run() {
    int error = 0;
    gif_ = openGif(source_, error);
    if (!gif_) failed(error);
    // The screen alone may already be too large: refused before anything else is read.
    checkSize(gif_->SWidth, gif_->SHeight);
    int frames = 0;
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      check(DGifGetRecordType(gif_.get(), &type));
      if (type == TERMINATE_RECORD_TYPE) break;
      if (type == EXTENSION_RECORD_TYPE) {
        extension(frames == 0);
        continue;
      }
      if (type != IMAGE_DESC_RECORD_TYPE) damaged("bloc inconnu");
      check(DGifGetImageDesc(gif_.get()));
      frame_ = frames++;
      dataStart_ = source_.pos;
      this->frame();
    }
    if (frames == 0) damaged("aucune image dans le fichier");
    return std::move(*builder_).finish();
  }

 private:
  void check(int result) {
    if (result == GIF_ERROR) failed(gif_->Error);
  }

  // giflib's error codes in a user's words. A read past the end is a cut file whatever the code.
  [[noreturn]] void failed(int error) {
    if (source_.ranOut) damaged("fichier tronqué");
    switch (error) {
      case D_GIF_ERR_EOF_TOO_SOON:
        incomplete();
      case D_GIF_ERR_IMAGE_DEFECT:
        // Also what giflib says of data blocks that end before the end code: it has then just
        // read their empty block.
        if (source_.pos == endOfBlocks(source_.bytes, dataStart_) + 1) incomplete();
        damaged("données compressées invalides");
      case D_GIF_ERR_WRONG_RECORD:
        damaged("bloc inconnu");
      case D_GIF_ERR_NOT_GIF_FILE:
        damaged("signature GIF absente");
      case D_GIF_ERR_NOT_ENOUGH_MEM:
        throw PictureError(std::string(kNoMemoryForPicture));
      case D_GIF_ERR_READ_FAILED:
        // Not a cut: giflib's word for a code size past 8 bits, the last byte it read.
        if (source_.pos > 0 && source_.bytes[source_.pos - 1] > 8)
          damaged("taille de code " + std::to_string(source_.bytes[source_.pos - 1]));
        break;
      default:
        break;
    }
    damaged("données endommagées");
  }

  [[noreturn]] void incomplete() {
    const std::int64_t total = std::int64_t{gif_->Image.Width} * gif_->Image.Height;
    const std::int64_t read = pixelsBeforeFailure(source_.bytes, frame_);
    damaged("données de pixels incomplètes (" + std::to_string(read) +
            (read > 1 ? " pixels sur " : " pixel sur ") + std::to_string(total) + ")");
  }

  static void checkSize(std::int64_t width, std::int64_t height) {
    if (width * height > Picture::kMaxPixels) throw PictureError(imageTooLarge(width, height));
  }

  // Only the last graphic control block before the first frame counts: its transparent index.
  void extension(bool beforeFirstFrame) {
    int code = 0;
    GifByteType* block = nullptr;
    check(DGifGetExtension(gif_.get(), &code, &block));
    if (beforeFirstFrame && code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
      GraphicsControlBlock control{};
      // A block of another length than the standard's four bytes tells nothing sure: ignored.
      transparent_ = DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK
                         ? control.TransparentColor
                         : NO_TRANSPARENT_COLOR;
    }
    while (block != nullptr) check(DGifGetExtensionNext(gif_.get(), &block));
  }

  void frame() {
    const GifImageDesc& d = gif_->Image;
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif_->SColorMap;
    if (map == nullptr) damaged("aucune table de couleurs");
    // giflib takes a code size of 0, which gives no pixel value a code.
    if (const std::uint8_t codeSize = source_.bytes[dataStart_ - 1]; codeSize == 0)
      damaged("taille de code 0");
    if (d.Width == 0 || d.Height == 0) {
      if (frame_ == 0) throw PictureError(damagedImage("largeur ou hauteur nulle"));
      skipData();
      return;
    }
    if (frame_ == 0) start(d);
    const RowOrder order(d.Height, d.Interlace);
    line_.resize(static_cast<std::size_t>(d.Width));
    for (int n = 0; n < d.Height; ++n) {
      check(DGifGetLine(gif_.get(), line_.data(), d.Width));
      checkIndices(*map);
      if (frame_ == 0) keep(d, order(n));
    }
    if (frame_ == 0) finishFrame(d, *map);
  }

  // The picture: the screen, and the frame wherever it reaches past it, so that none of its
  // pixels is lost.
  void start(const GifImageDesc& d) {
    const std::int64_t width = std::max<std::int64_t>(gif_->SWidth, std::int64_t{d.Left} + d.Width);
    const std::int64_t height =
        std::max<std::int64_t>(gif_->SHeight, std::int64_t{d.Top} + d.Height);
    checkSize(width, height);
    builder_.emplace(static_cast<int>(width), static_cast<int>(height),
                     PictureBuilder::Start::NoColour, options_.columns);
  }

  // giflib gives any value below the clear code, which may lie past the frame's colour table. A
  // table holds a power of two, so the OR of the row's values tells, eight at a time.
  void checkIndices(const ColorMapObject& map) const {
    if (map.ColorCount >= 256) return;
    const auto outside = static_cast<GifPixelType>(~(map.ColorCount - 1));
    const std::size_t n = line_.size();
    std::uint64_t wide = 0;
    std::size_t x = 0;
    for (; x + 8 <= n; x += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, line_.data() + x, 8);
      wide |= eight;
    }
    auto any = static_cast<GifPixelType>(0);
    for (int shift = 0; shift < 64; shift += 8) any |= static_cast<GifPixelType>(wide >> shift);
    for (; x < n; ++x) any |= line_[x];
    if ((any & outside) == 0) return;
    const auto bad =
        *std::find_if(line_.begin(), line_.end(), [&](auto v) { return (v & outside) != 0; });
    damaged(paletteIndexOutside(bad, static_cast<std::size_t>(map.ColorCount)));
  }

  // The row's kept columns, as the file's indices until the frame is whole.
  void keep(const GifImageDesc& d, int frameRow) {
    const int kept = builder_->keptWidth();
    if (d.Left >= kept) return;
    const auto n = static_cast<std::size_t>(std::min(d.Width, kept - d.Left));
    std::memcpy(builder_->row(d.Top + frameRow) + d.Left, line_.data(), n);
  }

  // The file's indices to the picture's entries, top row first, so that colours take entries in
  // the order they appear whatever order the rows came in.
  void finishFrame(const GifImageDesc& d, const ColorMapObject& map) {
    std::array<std::uint32_t, 256> colours{};
    for (int i = 0; i < map.ColorCount; ++i) {
      const GifColorType& c = map.Colors[i];
      colours[static_cast<std::size_t>(i)] =
          i == transparent_ ? 0 : packArgb(0xFF, c.Red, c.Green, c.Blue);
    }
    std::array<std::int16_t, 256> entries{};
    entries.fill(-1);
    const int kept = builder_->keptWidth();
    if (d.Left >= kept) return;
    const int end = std::min(kept, d.Left + d.Width);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(end));
    for (int y = d.Top; y < d.Top + d.Height; ++y) {
      std::uint8_t* out = builder_->row(y);
      std::copy(out + d.Left, out + end, indices.begin() + d.Left);
      for (int x = d.Left; x < end; ++x) {
        const std::uint8_t index = out[x];
        if (entries[index] < 0) entries[index] = builder_->intern(colours[index]);
        out[x] = static_cast<std::uint8_t>(entries[index]);
      }
      if (std::uint32_t* exact = builder_->exactRow(y)) {
        for (int x = d.Left; x < end; ++x)
          if (out[x] == kFolded) exact[x] = colours[indices[static_cast<std::size_t>(x)]];
      }
    }
  }

  // A frame without pixels still carries its (empty) code stream.
  void skipData() {
    int codeSize = 0;
    GifByteType* block = nullptr;
    check(DGifGetCode(gif_.get(), &codeSize, &block));
    while (block != nullptr) check(DGifGetCodeNext(gif_.get(), &block));
  }

  const DecodeOptions& options_;
  Source source_;
  GifFile gif_;
  std::optional<PictureBuilder> builder_;
  int transparent_ = NO_TRANSPARENT_COLOR;
  int frame_ = 0;
  std::size_t dataStart_ = 0;
  std::vector<GifPixelType> line_;
};

}  // namespace

bool looksLikeGif(Bytes bytes) {
  static constexpr std::array<char, 3> kSignature = {'G', 'I', 'F'};
  if (bytes.size() < 6 || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
    return false;
  return bytes[3] == '8' && (bytes[4] == '7' || bytes[4] == '9') && bytes[5] == 'a';
}

Picture decodeGif(Bytes bytes, const DecodeOptions& options) {
  return GifDecoding(bytes, options).run();
}

}  // namespace ky
