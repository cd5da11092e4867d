#pragma once

// Tiny in-memory pictures and observers for the engine tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/conversion_observer.h"
#include "engine/pixel_class.h"
#include "engine/pixel_source.h"

namespace ky::test {

// The narrow literals below must come out as UTF-8 ("°" is two bytes).
static_assert(sizeof("°") == 3 && sizeof("é") == 3);

inline constexpr std::int32_t kGreen = 0x00FF00;      // an ordinary transparent background
inline constexpr std::int32_t kGray191 = 0xBFBFBF;    // RGB 191,191,191
inline constexpr std::int32_t kNearWhite = 0xFEFFFF;  // RGB 255,255,254 (blue in the high byte)

// 'B' black, 'W' white, 'L' light gray, 'D' dark gray, 'g' gray 191, 'w' RGB 255,255,254,
// anything else green.
inline std::int32_t colourOf(char c) {
  switch (c) {
    case 'B':
      return kBlack;
    case 'W':
      return kWhite;
    case 'L':
      return kLightGray;
    case 'D':
      return kDarkGray;
    case 'g':
      return kGray191;
    case 'w':
      return kNearWhite;
    default:
      return kGreen;
  }
}

// What a conversion did, in the order it happened.
struct Event {
  enum Kind { Started, Notified, Read, RowRead };
  Kind kind;
  int a = 0;  // Started: n; Notified: pixel count; Read: x; RowRead: y
  int b = 0;  // Read: y; RowRead: n
  friend bool operator==(const Event&, const Event&) = default;
};
using EventLog = std::vector<Event>;

inline std::ostream& operator<<(std::ostream& os, const Event& e) {
  static const char* const kNames[] = {"Started", "Notified", "Read", "RowRead"};
  return os << kNames[e.kind] << '(' << e.a << ',' << e.b << ')';
}

// A picture of colour values that answers only point(), so the default row classification runs.
class ColourSource : public PixelSource {
 public:
  ColourSource(int width, int height, std::int32_t fill = kGreen)
      : width_(width),
        height_(height),
        pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

  // Paints the characters of `row` (see colourOf) from (x, y) rightwards.
  ColourSource& paint(int x, int y, std::string_view row) {
    for (char c : row) set(x++, y, colourOf(c));
    return *this;
  }
  ColourSource& set(int x, int y, std::int32_t colour) {
    pixels_[index(x, y)] = colour;
    return *this;
  }
  // Every point() call (and classifyRow() call of a subclass) is appended to log.
  void logTo(EventLog* log) { log_ = log; }
  // Pixels handed to the engine so far, whichever way it asked for them.
  std::uint64_t reads() const { return reads_; }

  std::int32_t point(int x, int y) const override {
    ++reads_;
    if (log_ != nullptr) log_->push_back({Event::Read, x, y});
    return colourAt(x, y);
  }
  int width() const override { return width_; }
  int height() const override { return height_; }

 protected:
  std::int32_t colourAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kOutside;
    return pixels_[index(x, y)];
  }
  mutable std::uint64_t reads_ = 0;
  EventLog* log_ = nullptr;

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  int width_;
  int height_;
  std::vector<std::int32_t> pixels_;
};

// The same picture with its own whole-row classification, as a real loader would have.
class RowSource : public ColourSource {
 public:
  using ColourSource::ColourSource;

  void classifyRow(int y, int n, PixelClass* out) const override {
    reads_ += static_cast<std::uint64_t>(n);
    if (log_ != nullptr) log_->push_back({Event::RowRead, y, n});
    for (int x = 0; x < n; ++x) out[x] = classifyPixel(colourAt(x, y));
  }
};

// Records sprite starts with the pixel count at that moment, and pixel notifications from a mark.
class RecordingObserver : public ConversionObserver {
 public:
  struct Start {
    int n;
    std::uint64_t pixels;
    friend bool operator==(const Start&, const Start&) = default;
  };

  explicit RecordingObserver(EventLog* log = nullptr, const ColourSource* source = nullptr)
      : log_(log), source_(source) {}

  // Be told of every read from the next one on.
  void watchEveryPixel() {
    everyPixel_ = true;
    setPixelMark(pixelCount() + 1);
  }
  // Be told once, when the count reaches mark.
  void watchOnce(std::uint64_t mark) { setPixelMark(mark); }

  void spriteStarted(int n) override {
    starts.push_back({n, pixelCount()});
    if (log_ != nullptr) log_->push_back({Event::Started, n, 0});
  }

  std::vector<Start> starts;
  // (count passed to the hook, pixels the source had handed out by then)
  std::vector<std::pair<std::uint64_t, std::uint64_t>> marks;

 protected:
  void pixelMarkReached(std::uint64_t count) override {
    marks.emplace_back(count, source_ != nullptr ? source_->reads() : 0);
    if (log_ != nullptr) log_->push_back({Event::Notified, static_cast<int>(count), 0});
    setPixelMark(everyPixel_ ? count + 1 : kNoMark);
  }

 private:
  EventLog* log_;
  const ColourSource* source_;
  bool everyPixel_ = false;
};

// The lines of text; a failure unless every line, the last included, ends in CR LF and no lone CR
// or LF occurs.
inline std::vector<std::string> crlfLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      ADD_FAILURE() << "last line has no CR LF: \"" << text.substr(start) << '"';
      lines.emplace_back(text.substr(start));
      break;
    }
    std::string line(text.substr(start, end - start));
    if (line.find_first_of("\r\n") != std::string::npos) {
      ADD_FAILURE() << "lone CR or LF in line " << lines.size() + 1 << ": \"" << line << '"';
    }
    lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

// Lines joined, each followed by CR LF.
inline std::string crlfJoin(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline void appendRepeated(std::vector<std::string>& lines, const std::string& line, int times) {
  lines.insert(lines.end(), static_cast<std::size_t>(times), line);
}

inline std::string zeros(int n) {
  return std::string(static_cast<std::size_t>(n), '0');
}

}  // namespace ky::test
