#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ky {

// Where a writer puts its text, piece by piece and in order. A caller that only passes the text on
// (ky-convert to a file) takes it in pieces and never holds all of it; its page faults alone would
// cost as much as the conversion.
class TextSink {
 public:
  virtual ~TextSink() = default;
  // The next piece of the text. May throw; the conversion then stops.
  virtual void write(std::string_view piece) = 0;
};

// Collects the whole text in one string, reserved once up front.
class StringSink final : public TextSink {
 public:
  explicit StringSink(std::size_t reserve) { text_.reserve(reserve); }
  void write(std::string_view piece) override { text_.append(piece); }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// Appends to a string someone else holds (a chunk of text made on a thread of its own).
class AppendSink final : public TextSink {
 public:
  explicit AppendSink(std::string& text) : text_(text) {}
  void write(std::string_view piece) override { text_.append(piece); }

 private:
  std::string& text_;
};

}  // namespace ky
