#include "engine/parallel/ordered_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace ky {
namespace {

// Chunk i's text: its number and a length that varies, so a chunk out of place or cut shows.
std::string chunkText(int i) {
  return std::to_string(i) + std::string(static_cast<std::size_t>(i % 7), '.') + "|";
}

std::string expectedText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += chunkText(i);
  return text;
}

// Records the pieces, keeps count of the chunks begun and not yet written, and can fail at a
// given piece.
class RecordingSink final : public TextSink {
 public:
  explicit RecordingSink(int failAt = -1) : failAt_(failAt) {}
  void write(std::string_view piece) override {
    if (pieces == failAt_) throw std::runtime_error("sink full");
    text.append(piece);
    ++pieces;
    alive.fetch_sub(1);
  }
  void begin() {
    const int now = alive.fetch_add(1) + 1;
    int seen = mostAlive.load();
    while (now > seen && !mostAlive.compare_exchange_weak(seen, now)) {
    }
  }

  std::string text;
  int pieces = 0;
  std::atomic<int> alive{0};
  std::atomic<int> mostAlive{0};

 private:
  int failAt_;
};

// Later chunks tend to finish first, so that chunks wait for their turn.
void unevenWork(int i) {
  std::this_thread::sleep_for(std::chrono::microseconds((7 - i % 8) * 40));
}

struct WriterCase {
  int threads;
  int count;
  int inFlight;
};

class OrderedWriter : public ::testing::TestWithParam<WriterCase> {};

TEST_P(OrderedWriter, WritesEveryChunkInOrderWithinTheWindow) {
  const auto [threads, count, inFlight] = GetParam();
  RecordingSink sink;
  writeInOrder(
      threads, count, inFlight,
      [&](int i, std::string& buffer) {
        EXPECT_TRUE(buffer.empty()) << i;
        sink.begin();
        unevenWork(i);
        buffer = chunkText(i);
      },
      sink);
  EXPECT_EQ(sink.text, expectedText(count));
  EXPECT_EQ(sink.pieces, count);
  EXPECT_LE(sink.mostAlive.load(), std::max(1, inFlight));
}

INSTANTIATE_TEST_SUITE_P(Windows, OrderedWriter,
                         ::testing::Values(WriterCase{1, 0, 4}, WriterCase{1, 20, 1},
                                           WriterCase{2, 50, 1}, WriterCase{2, 50, 2},
                                           WriterCase{4, 200, 3}, WriterCase{8, 300, 16},
                                           WriterCase{16, 40, 64}, WriterCase{3, 30, 0}));

// A failure stops the work: what reached the sink is the chunks before it, in order.
TEST(OrderedWriter, FailureIsRethrownAndNothingFollowsIt) {
  struct FailureCase {
    int failingChunk;  // -1: none, the sink fails instead
    int failingPiece;
  };
  for (const FailureCase c : {FailureCase{37, -1}, FailureCase{-1, 23}, FailureCase{0, -1}}) {
    RecordingSink sink(c.failingPiece);
    EXPECT_THROW(writeInOrder(
                     4, 200, 6,
                     [&](int i, std::string& buffer) {
                       if (i == c.failingChunk) throw std::runtime_error("no memory");
                       unevenWork(i);
                       buffer = chunkText(i);
                     },
                     sink),
                 std::runtime_error);
    const int stop = c.failingChunk >= 0 ? c.failingChunk : c.failingPiece;
    EXPECT_LE(sink.pieces, stop);
    EXPECT_EQ(sink.text, expectedText(sink.pieces));
  }
}

}  // namespace
}  // namespace ky
