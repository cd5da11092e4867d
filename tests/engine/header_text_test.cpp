#include "engine/header_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ky {
namespace {

struct TextCase {
  const char* name;
  std::string text;
  const char* problem;  // nullptr: accepted
};

TEST(HeaderText, UnicodeWithoutControlsOnly) {
  const TextCase cases[] = {
      {"Empty", "", nullptr},
      {"Ascii", "ship_1 boss", nullptr},
      {"Accents", "vaisseau dé n°", nullptr},
      {"ThreeAndFourBytes", "\u20AC \U0001F680 \uFFFD", nullptr},
      {"LastCodePoint", "\U0010FFFF", nullptr},
      {"LastBeforeSurrogates", "\uD7FF", nullptr},
      {"NoBreakSpaceAfterC1", "\u00A0", nullptr},
      {"CrLf", "a\r\nb", "saut de ligne interdit"},
      {"LineFeed", "a\n", "saut de ligne interdit"},
      {"Escape", "\x1b[31m", "caractère de contrôle U+001B interdit"},
      {"Tab", "a\tb", "caractère de contrôle U+0009 interdit"},
      {"Nul", std::string("a\0b", 3), "caractère de contrôle U+0000 interdit"},
      {"Delete", "a\x7F", "caractère de contrôle U+007F interdit"},
      {"C1NextLine", "a\u0085", "caractère de contrôle U+0085 interdit"},
      {"C1Csi", "\u009B31m", "caractère de contrôle U+009B interdit"},
      {"NotUtf8", "\xff\xfe", "texte qui n'est pas en UTF-8 (octet 0xFF)"},
      {"Latin1", "d\xe9", "texte qui n'est pas en UTF-8 (octet 0xE9)"},
      {"LoneContinuation", "a\x80", "texte qui n'est pas en UTF-8 (octet 0x80)"},
      {"CutSequence", "a\xc3", "texte qui n'est pas en UTF-8 (octet 0xC3)"},
      {"CutBeforeAscii", "\xe2\x82z", "texte qui n'est pas en UTF-8 (octet 0xE2)"},
      {"OverlongSlash", "\xc0\xaf", "texte qui n'est pas en UTF-8 (octet 0xC0)"},
      {"OverlongThreeBytes", "\xe0\x80\xaf", "texte qui n'est pas en UTF-8 (octet 0xE0)"},
      {"Surrogate", "\xed\xa0\x80", "texte qui n'est pas en UTF-8 (octet 0xED)"},
      {"PastUnicode", "\xf4\x90\x80\x80", "texte qui n'est pas en UTF-8 (octet 0xF4)"},
      {"FiveByteLead", "\xf8\x88\x80\x80\x80", "texte qui n'est pas en UTF-8 (octet 0xF8)"},
  };
  for (const TextCase& c : cases) {
    const auto problem = headerTextProblem(c.text);
    if (c.problem == nullptr) {
      EXPECT_FALSE(problem) << c.name << ": " << *problem;
    } else {
      EXPECT_EQ(problem.value_or("(accepted)"), c.problem) << c.name;
    }
  }
}

}  // namespace
}  // namespace ky
