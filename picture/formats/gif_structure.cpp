/*
 * Reads the bytes front to back through one Cursor: the screen header, then block after block
 * until the trailer. The cursor throws as soon as a read would pass the end, so a normal return
 * means no block was cut short. Each frame gets its own PixelCounter, fed the frame's sub-blocks
 * in file order, and the count is then held against the frame's area.
 */
#include "picture/formats/gif_structure.h"

#include <array>
#include <string>

#include "picture/model/picture_error.h"
#include "picture/model/refusal_messages.h"

namespace ky {
namespace {

using Bytes = std::span<const std::uint8_t>;

[[noreturn]] void damaged(const std::string& reason) {
  throw PictureError(unreadableImage("GIF", reason));
}
[[noreturn]] void truncated() {
  damaged("fichier tronqué");
}

class Cursor {
 public:
  explicit Cursor(Bytes b) : b_(b) {}
  std::uint8_t byte() {
    if (pos_ >= b_.size()) truncated();
    return b_[pos_++];
  }
  std::uint16_t u16() {
    // Read in its own statement, because the order of two byte() calls inside one expression is
    // unspecified.
    const unsigned lo = byte();
    return static_cast<std::uint16_t>(lo | (unsigned{byte()} << 8));
  }
  void skip(std::size_t n) {
    // Compares with what is left instead of adding to pos_, so a large n cannot wrap; pos_ never
    // exceeds the size.
    if (b_.size() - pos_ < n) truncated();
    pos_ += n;
  }
  Bytes take(std::size_t n) {
    skip(n);
    return b_.subspan(pos_ - n, n);
  }

 private:
  Bytes b_;
  std::size_t pos_ = 0;
};

void skipSubBlocks(Cursor& in) {
  while (const std::uint8_t n = in.byte()) in.skip(n);
}

// Counts the pixels an LZW code stream gives, up to its end code: each code stands for its
// prefix's string plus one pixel, so a table of lengths is all the decoding that is needed.
class PixelCounter {
 public:
  explicit PixelCounter(unsigned minCodeSize) : min_(minCodeSize) {
    for (unsigned c = 0; c < (1u << min_); ++c) lengths_[c] = 1;
    reset();
  }

  // Feeds one sub-block; false once the end code has been read.
  bool feed(Bytes data) {
    for (const std::uint8_t byte : data) {
      // At most 11 bits are left over from the byte before, so no more than 19 are held here.
      bits_ |= std::uint32_t{byte} << count_;
      count_ += 8;
      while (count_ >= size_) {
        const unsigned c = bits_ & ((1u << size_) - 1);
        bits_ >>= size_;
        count_ -= size_;
        if (!take(c)) return false;
      }
    }
    return true;
  }
  std::uint64_t pixels() const { return pixels_; }

 private:
  static constexpr unsigned kMaxCodes = 4096;

  // lengths_ needs no clearing: entries from next_ up are written again before they are looked up.
  void reset() {
    size_ = min_ + 1;
    next_ = (1u << min_) + 2;
    previous_ = kNone;
  }
  bool take(unsigned c) {
    const unsigned clear = 1u << min_;
    if (c == clear) {
      reset();
      return true;
    }
    if (c == clear + 1) return false;  // end code
    std::uint32_t length = 0;
    if (c < next_) {
      length = lengths_[c];
    } else if (c == next_ && previous_ != kNone) {
      length = lengths_[previous_] + 1;  // the code about to be added
    } else {
      damaged("données compressées invalides");
    }
    if (previous_ != kNone && next_ < kMaxCodes) {
      lengths_[next_] = lengths_[previous_] + 1;
      // With min_ 2, codes start 3 bits wide and next_ at 6; once codes 6 and 7 are added, next_
      // is 8 and codes take 4 bits. The width stops at 12, where a full table takes no more
      // entries.
      if (++next_ == (1u << size_) && size_ < 12) ++size_;
    }
    pixels_ += length;
    previous_ = c;
    return true;
  }

  static constexpr unsigned kNone = kMaxCodes;
  unsigned min_;
  unsigned size_ = 0;
  unsigned next_ = 0;
  unsigned previous_ = kNone;
  std::uint32_t bits_ = 0;
  unsigned count_ = 0;
  std::uint64_t pixels_ = 0;
  std::array<std::uint32_t, kMaxCodes + 1> lengths_{};
};

void checkFrame(Cursor& in) {
  in.skip(4);  // left, top
  const std::uint64_t width = in.u16();
  const std::uint64_t height = in.u16();
  const std::uint8_t packed = in.byte();
  // Three bytes a colour: low bits of 7 give 3 << 8, a table of 768 bytes.
  if ((packed & 0x80) != 0) in.skip(3u << ((packed & 7) + 1));
  const unsigned minCodeSize = in.byte();
  if (minCodeSize < 1 || minCodeSize > 11) damaged("taille de code " + std::to_string(minCodeSize));
  PixelCounter counter(minCodeSize);
  bool reading = true;
  while (const std::uint8_t n = in.byte()) {
    const Bytes block = in.take(n);
    // Blocks after the end code are still taken, so a cut among them is noticed, but they add no
    // pixels.
    if (reading) reading = counter.feed(block);
  }
  if (counter.pixels() < width * height) {
    damaged("données de pixels incomplètes (" + std::to_string(counter.pixels()) + " pixels sur " +
            std::to_string(width * height) + ")");
  }
}

}  // namespace

void checkGifStructure(Bytes bytes) {
  Cursor in(bytes);
  in.skip(6 + 4);  // signature and version, screen size
  const std::uint8_t packed = in.byte();
  in.skip(2);
  if ((packed & 0x80) != 0) in.skip(3u << ((packed & 7) + 1));
  int frames = 0;
  for (;;) {
    const std::uint8_t introducer = in.byte();
    if (introducer == 0x3B) break;
    if (introducer == 0x21) {
      in.skip(1);  // label
      skipSubBlocks(in);
    } else if (introducer == 0x2C) {
      checkFrame(in);
      ++frames;
    } else {
      damaged("bloc inconnu");
    }
  }
  if (frames == 0) damaged("aucune image dans le fichier");
}

}  // namespace ky
