#include "engine/conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sprite16_writer.h"
#include "engine/sprite32_writer.h"
#include "engine/sprite_header.h"
#include "tests/engine/fake_sources.h"

namespace ky {
namespace {

using test::ColourSource;
using test::Event;
using test::EventLog;
using test::RecordingObserver;
using test::RowSource;

struct Layout {
  const char* name;
  SpriteSize size;
  TargetFormat format;
  bool masked;
};

const Layout kLayouts[] = {
    {"Masked16", SpriteSize::Small, TargetFormat::Graphlib, true},
    {"Unmasked16", SpriteSize::Small, TargetFormat::Graphlib, false},
    {"Graphlib32", SpriteSize::Large, TargetFormat::Graphlib, false},
    {"Genlib32", SpriteSize::Large, TargetFormat::Genlib, false},
};

ConvertSettings settingsFor(const Layout& layout) {
  ConvertSettings s;
  s.size = layout.size;
  s.format = layout.format;
  s.masked = layout.masked;
  s.sizeLines = true;
  s.generalName = "s";
  s.comment = "c";
  return s;
}

// The writer of the layout, called directly.
std::string writeDirect(const Layout& layout, const PixelSource& source, int count,
                        ConversionObserver& observer) {
  const SpriteSheet sheet(source, layout.size);
  StringSink sink(0);
  if (layout.size == SpriteSize::Small) {
    Sprite16Writer{}.write(sheet, count, settingsFor(layout), observer, sink);
  } else {
    Sprite32Writer{}.write(sheet, count, settingsFor(layout), observer, sink);
  }
  return sink.take();
}

// Every class, two near-grays and a value wider than 24 bits, scattered by a fixed generator.
template <typename Source>
Source noisySheet(int width, int height) {
  Source sheet(width, height);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      const std::uint32_t pick = (state >> 16) % 8;
      if (pick == 7) {
        sheet.set(x, y, 0x1C0C0C0);
      } else {
        sheet.paint(x, y, std::string(1, "BWLDgw."[pick]));
      }
    }
  }
  return sheet;
}

class Conversion : public ::testing::TestWithParam<Layout> {
 protected:
  int edge() const { return ky::edge(GetParam().size); }
  std::uint64_t spritePixels() const {
    return static_cast<std::uint64_t>(edge()) * static_cast<std::uint64_t>(edge());
  }
};

TEST_P(Conversion, SpritesStartInOrderBeforeTheirPixels) {
  // Three sprites, the last one cut short: its missing rows still count as read.
  const int s = edge();
  const ColourSource pointOnly = noisySheet<ColourSource>(s, 2 * s + 5);
  const RowSource rows = noisySheet<RowSource>(s, 2 * s + 5);
  for (const ColourSource* source : {&pointOnly, static_cast<const ColourSource*>(&rows)}) {
    RecordingObserver observer;
    writeDirect(GetParam(), *source, 3, observer);
    const std::uint64_t p = spritePixels();
    EXPECT_EQ(observer.starts, (std::vector<RecordingObserver::Start>{{1, 0}, {2, p}, {3, 2 * p}}));
    EXPECT_EQ(observer.pixelCount(), 3 * p);
    EXPECT_EQ(source->reads(), 3 * p) << "each pixel read exactly once";
  }
}

TEST_P(Conversion, EveryPixelWatchedIsToldJustBeforeItsRead) {
  const int s = edge();
  const int count = 2;
  ColourSource source = noisySheet<ColourSource>(s + 3, count * s);
  EventLog log;
  source.logTo(&log);
  RecordingObserver observer(&log, &source);
  observer.watchEveryPixel();
  writeDirect(GetParam(), source, count, observer);

  EventLog expected;
  int k = 0;
  for (int n = 1; n <= count; ++n) {
    expected.push_back({Event::Started, n, 0});
    for (int y = (n - 1) * s; y < n * s; ++y) {
      for (int x = 0; x < s; ++x) {
        expected.push_back({Event::Notified, ++k, 0});
        expected.push_back({Event::Read, x, y});
      }
    }
  }
  ASSERT_EQ(log.size(), expected.size());
  for (std::size_t i = 0; i < log.size(); ++i) {
    ASSERT_EQ(log[i], expected[i]) << "event " << i;
  }
}

TEST_P(Conversion, RowClassifyingSourceIsNeverReadAheadOfTheNotice) {
  const int s = edge();
  const RowSource source = noisySheet<RowSource>(s, 2 * s);
  RecordingObserver observer(nullptr, &source);
  observer.watchEveryPixel();
  writeDirect(GetParam(), source, 2, observer);
  ASSERT_EQ(observer.marks.size(), 2 * spritePixels());
  for (std::size_t i = 0; i < observer.marks.size(); ++i) {
    const auto [count, readsBefore] = observer.marks[i];
    ASSERT_EQ(count, i + 1);
    ASSERT_LT(readsBefore, count) << "pixel " << count << " read before it was announced";
  }
  EXPECT_EQ(source.reads(), 2 * spritePixels());
}

TEST_P(Conversion, MarkIsReachedAtExactlyItsPixel) {
  const std::uint64_t s = static_cast<std::uint64_t>(edge());
  const std::uint64_t total = 2 * spritePixels();
  for (const std::uint64_t mark :
       {std::uint64_t{1}, s - 1, s, s + 1, 3 * s + 5, spritePixels(), spritePixels() + 1, total}) {
    SCOPED_TRACE(testing::Message() << "mark " << mark);
    const ColourSource pointOnly = noisySheet<ColourSource>(edge(), 2 * edge());
    const RowSource rows = noisySheet<RowSource>(edge(), 2 * edge());
    for (const ColourSource* source : {&pointOnly, static_cast<const ColourSource*>(&rows)}) {
      RecordingObserver observer(nullptr, source);
      observer.watchOnce(mark);
      writeDirect(GetParam(), *source, 2, observer);
      ASSERT_EQ(observer.marks.size(), 1u);
      EXPECT_EQ(observer.marks[0].first, mark);
      if (source == &pointOnly) {
        EXPECT_EQ(observer.marks[0].second, mark - 1);
      } else {
        EXPECT_LT(observer.marks[0].second, mark);
      }
      EXPECT_EQ(observer.pixelCount(), total);
    }
  }
  RecordingObserver beyond;
  beyond.watchOnce(total + 1);
  writeDirect(GetParam(), ColourSource(edge(), 2 * edge()), 2, beyond);
  EXPECT_TRUE(beyond.marks.empty());
}

// Whether the source classifies whole rows, and whether each pixel is watched, must not change a
// byte of the text. Narrow, wide and short sheets included.
TEST_P(Conversion, TextIndependentOfSourceKindAndWatching) {
  const int s = edge();
  struct Shape {
    int width;
    int height;
  };
  for (const Shape shape : {Shape{s, 2 * s}, Shape{s - 6, 2 * s + 5}, Shape{s + 7, s}}) {
    SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height);
    const ColourSource pointOnly = noisySheet<ColourSource>(shape.width, shape.height);
    const RowSource rows = noisySheet<RowSource>(shape.width, shape.height);
    const int count = countSprites(pointOnly, GetParam().size);
    RecordingObserver quiet;
    const std::string reference = writeDirect(GetParam(), rows, count, quiet);
    EXPECT_FALSE(reference.empty());
    for (const ColourSource* source : {&pointOnly, static_cast<const ColourSource*>(&rows)}) {
      for (const bool watch : {false, true}) {
        RecordingObserver observer;
        if (watch) observer.watchEveryPixel();
        EXPECT_EQ(writeDirect(GetParam(), *source, count, observer), reference)
            << (source == &rows ? "row source" : "point source") << ", watched " << watch;
      }
    }
  }
}

TEST_P(Conversion, ConvertSheetRunsTheWriterOfTheSpriteSize) {
  const int s = edge();
  const RowSource source = noisySheet<RowSource>(s, 3 * s);
  RecordingObserver direct;
  const std::string expected = writeDirect(GetParam(), source, 3, direct);
  RecordingObserver viaConvert;
  EXPECT_EQ(convertSheet(source, 3, settingsFor(GetParam()), viaConvert), expected);
  EXPECT_EQ(viaConvert.starts, direct.starts);
  EXPECT_EQ(viaConvert.pixelCount(), 3 * spritePixels());
}

// Collects the pieces, noting how many sprites had started when each arrived.
class PieceSink final : public TextSink {
 public:
  explicit PieceSink(const RecordingObserver& observer) : observer_(observer) {}
  void write(std::string_view piece) override {
    text += piece;
    startsAtPiece.push_back(observer_.starts.size());
  }
  std::string text;
  std::vector<std::size_t> startsAtPiece;

 private:
  const RecordingObserver& observer_;
};

// A sink gets the very text of the string form, and gets it while the conversion runs: sprite 1's
// text arrives before sprite 3 starts, so a caller never has to hold the whole of it.
TEST_P(Conversion, SinkGetsTheSameTextAsItIsMade) {
  const int s = edge();
  const RowSource source = noisySheet<RowSource>(s, 3 * s - 1);
  RecordingObserver quiet;
  const std::string whole = convertSheet(source, 3, settingsFor(GetParam()), quiet);
  RecordingObserver observer;
  PieceSink sink(observer);
  convertSheet(source, 3, settingsFor(GetParam()), observer, sink);
  EXPECT_EQ(sink.text, whole);
  ASSERT_FALSE(sink.startsAtPiece.empty());
  EXPECT_LT(sink.startsAtPiece.front(), 3u);
  EXPECT_EQ(observer.starts, quiet.starts);
}

// A sink that fails (a full disk) stops the conversion with its error.
TEST_P(Conversion, FailingSinkStopsTheConversion) {
  struct Full final : TextSink {
    void write(std::string_view) override { throw std::runtime_error("full"); }
  } full;
  const int s = edge();
  const RowSource source = noisySheet<RowSource>(s, 3 * s);
  RecordingObserver observer;
  EXPECT_THROW(convertSheet(source, 3, settingsFor(GetParam()), observer, full),
               std::runtime_error);
  EXPECT_LT(observer.starts.size(), 3u);
}

// The sheet of a source, held as it is: reading it changes nothing, so threads may share it.
class FrozenSource final : public PixelSource {
 public:
  explicit FrozenSource(const PixelSource& source)
      : width_(source.width()), height_(source.height()) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) colours_.push_back(source.point(x, y));
  }
  std::int32_t point(int x, int y) const override {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kOutside;
    return colours_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(x)];
  }
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  int width_;
  int height_;
  std::vector<std::int32_t> colours_;
};

// Ranges of sprites made on several threads, many chunks of them (the last one short), and
// joined in order: the text of one thread, byte for byte, with per-sprite names and headers.
TEST_P(Conversion, ThreadsGiveTheTextOfOneThread) {
  const int s = edge();
  constexpr int kCount = 37;
  const FrozenSource source(noisySheet<ColourSource>(s + 3, kCount * s - 2));
  for (const bool perSprite : {false, true}) {
    ConvertSettings settings = settingsFor(GetParam());
    if (perSprite) {
      settings.naming = NamingMode::PerSprite;
      settings.spriteNames = defaultSpriteNames("n", kCount);
      settings.spriteNames[20].clear();  // a sprite without a header line
    }
    RecordingObserver quiet;
    const std::string expected = convertSheet(source, kCount, settings, quiet);
    for (const ConversionThreads threads :
         {ConversionThreads{2, 1}, ConversionThreads{3, 4}, ConversionThreads{8, 5},
          ConversionThreads{4, 36}, ConversionThreads{4, kCount}, ConversionThreads{1, 1},
          ConversionThreads{16, 0}}) {
      SCOPED_TRACE(testing::Message() << threads.threads << " threads, chunks of "
                                      << threads.chunkSprites << (perSprite ? ", named" : ""));
      StringSink sink(0);
      convertSheet(source, kCount, settings, threads, sink);
      EXPECT_EQ(sink.take(), expected);
    }
  }
}

// On threads too, a failing sink stops the conversion with its error.
TEST_P(Conversion, FailingSinkStopsTheThreads) {
  struct FullAfter final : TextSink {
    int left = 3;
    void write(std::string_view) override {
      if (left-- == 0) throw std::runtime_error("full");
    }
  } full;
  const FrozenSource source(noisySheet<ColourSource>(edge(), 40 * edge()));
  EXPECT_THROW(convertSheet(source, 40, settingsFor(GetParam()), ConversionThreads{4, 2}, full),
               std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Conversion, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace ky
