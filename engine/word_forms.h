#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/c_source.h"
#include "engine/convert_settings.h"
#include "engine/notation.h"
#include "engine/row_bits.h"
#include "engine/sprite_header.h"
#include "engine/sprite_loop.h"
#include "engine/word_digits.h"

namespace ky {

// The words of a layout in one notation: how a data line opens, each 16- or 32-bit word, what
// stands between words and ends the line, and what goes ahead of a sprite. The writers are
// templates over these, so that each notation's rows are straight code and the default's are
// what they were before there were others.

// A line of `words` words of `bits` bits, at most, in the notation W.
template <typename W>
constexpr std::size_t lineBound(int words, int bits) {
  const auto n = static_cast<std::size_t>(words);
  return (bits == 16 ? W::kOpen16 + n * W::kWord16 : W::kOpen32 + n * W::kWord32) +
         (n - 1) * W::kNext + W::kClose;
}

template <Syntax S, Radix R>
struct AssemblerWords {
  static constexpr bool kGnu = S == Syntax::Gnu;
  static constexpr std::string_view kPrefix = R == Radix::Binary ? (kGnu ? "0b" : "%")
                                              : R == Radix::Hex  ? (kGnu ? "0x" : "$")
                                                                 : "";
  static constexpr std::size_t kOpen16 = kGnu ? 7 : 6;  // " .word" or " dc.w", TAB
  static constexpr std::size_t kOpen32 = kOpen16;
  static constexpr std::size_t kWord16 = kPrefix.size() + (R == Radix::Binary ? 16
                                                           : R == Radix::Hex  ? 4
                                                                              : 5 + kDecimalSlack);
  static constexpr std::size_t kWord32 = kPrefix.size() + (R == Radix::Binary ? 32
                                                           : R == Radix::Hex  ? 8
                                                                              : 10 + kDecimalSlack);
  static constexpr std::size_t kNext = 1;
  static constexpr std::size_t kClose = 2;
  static constexpr std::string_view kGraphlibSize = kGnu ? " .word\t32,4\r\n" : " dc.w\t32,4\r\n";
  static constexpr std::string_view kGenlibSize = kGnu ? " .byte\t32,2\r\n" : " dc.b\t32,2\r\n";

  static char* open16(char* p) { return putText(p, kGnu ? " .word\t" : " dc.w\t"); }
  static char* open32(char* p) { return putText(p, kGnu ? " .long\t" : " dc.l\t"); }
  static char* word16(char* p, std::uint32_t v) { return word(p, v, 16); }
  static char* word32(char* p, std::uint32_t v) { return word(p, v, 32); }
  static char* next(char* p) {
    if constexpr (R == Radix::Decimal) return p + 1;  // left there by the word before
    *p = ',';
    return p + 1;
  }
  static char* close(char* p) { return putText(p, "\r\n"); }

  static char* word(char* p, std::uint32_t v, int bits) {
    p = putText(p, kPrefix);
    if constexpr (R == Radix::Binary) return putDigits(p, v, bits, 0, bits);
    if constexpr (R == Radix::Hex) return bits == 16 ? putHex16(p, v) : putHex32(p, v);
    return bits == 16 ? putDecimal16(p, v) : putDecimal32(p, v);
  }

  static std::size_t leadBound(const ConvertSettings& settings) {
    return headerLineBound(settings) + kGraphlibSize.size();
  }
  static void appendLead(std::string& out, const ConvertSettings& settings, const SpriteLead& lead,
                         int n, std::string_view name) {
    if (headerLineCount(settings, lead.variant, n, name) != 0)
      appendHeaderLine(out, settings, lead.variant, lead.accumulator, n, name, kGnu ? '|' : ';');
    out += lead.sizeLine;
  }
};

// The words as the assembler lays them out in memory: big-endian, nothing else.
struct BinaryWords {
  static constexpr std::size_t kOpen16 = 0;
  static constexpr std::size_t kOpen32 = 0;
  static constexpr std::size_t kWord16 = 2;
  static constexpr std::size_t kWord32 = 4;
  static constexpr std::size_t kNext = 0;
  static constexpr std::size_t kClose = 0;
  static constexpr std::string_view kGraphlibSize{"\x00\x20\x00\x04", 4};
  static constexpr std::string_view kGenlibSize{"\x20\x02", 2};

  static char* open16(char* p) { return p; }
  static char* open32(char* p) { return p; }
  static char* word16(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v >> 8);
    p[1] = static_cast<char>(v);
    return p + 2;
  }
  static char* word32(char* p, std::uint32_t v) {
    p = word16(p, v >> 16);
    return word16(p, v & 0xFFFFu);
  }
  static char* next(char* p) { return p; }
  static char* close(char* p) { return p; }
  static std::size_t leadBound(const ConvertSettings&) { return kGraphlibSize.size(); }
  static void appendLead(std::string& out, const ConvertSettings&, const SpriteLead& lead, int,
                         std::string_view) {
    out += lead.sizeLine;
  }
};

// The words as the elements of C arrays, in hex; the size line is one element of the same type
// holding the same bytes.
struct CWords {
  static constexpr std::size_t kOpen16 = 1;  // TAB
  static constexpr std::size_t kOpen32 = 1;
  static constexpr std::size_t kWord16 = 6;  // 0x and 4 digits
  static constexpr std::size_t kWord32 = 10;
  static constexpr std::size_t kNext = 1;
  static constexpr std::size_t kClose = 3;  // ",", CR LF
  static constexpr std::string_view kGraphlibSize = "\t0x00200004,\r\n";
  static constexpr std::string_view kGenlibSize = "\t0x2002,\r\n";

  static char* open16(char* p) { return putText(p, "\t"); }
  static char* open32(char* p) { return putText(p, "\t"); }
  static char* word16(char* p, std::uint32_t v) { return putHex16(putText(p, "0x"), v); }
  static char* word32(char* p, std::uint32_t v) { return putHex32(putText(p, "0x"), v); }
  static char* next(char* p) { return putText(p, ","); }
  static char* close(char* p) { return putText(p, ",\r\n"); }
  // The end of an array, a declaration and a comment whose "*/" grow by half.
  static std::size_t leadBound(const ConvertSettings& settings) {
    return 2 * headerLineBound(settings) + 64;
  }
  static void appendLead(std::string& out, const ConvertSettings& settings, const SpriteLead& lead,
                         int n, std::string_view name) {
    appendCArrayLead(out, settings, lead.variant, lead.accumulator, n, name);
    out += lead.sizeLine;
  }
};

// Calls f with the words of the notation: a value of one of the types above.
template <typename F>
void withWords(const Notation& notation, F&& f) {
  const auto radix = [&]<Syntax S>() {
    switch (notation.radix) {
      case Radix::Hex:
        return f(AssemblerWords<S, Radix::Hex>{});
      case Radix::Decimal:
        return f(AssemblerWords<S, Radix::Decimal>{});
      case Radix::Binary:
        break;
    }
    return f(AssemblerWords<S, Radix::Binary>{});
  };
  switch (notation.kind) {
    case OutputKind::Binary:
      return f(BinaryWords{});
    case OutputKind::C:
      return f(CWords{});
    case OutputKind::Assembler:
      break;
  }
  if (notation.syntax == Syntax::Gnu) return radix.template operator()<Syntax::Gnu>();
  return radix.template operator()<Syntax::Motorola>();
}

}  // namespace ky
