// Names and lines from files as messages show them: nothing a terminal would act on.
#include "engine/quoting.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace ky {
namespace {

TEST(Visible, ControlsAndBrokenUtf8EscapedTheRestAsIs) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ships.bmp", "ships.bmp"},
      {"foncé € \xF0\x9F\x8E\xAE", "foncé € \xF0\x9F\x8E\xAE"},
      {"a\nb\r\t", "a\\x0Ab\\x0D\\x09"},
      {"\x1B]0;pwned\x07\x1B[2J", "\\x1B]0;pwned\\x07\\x1B[2J"},
      {"del\x7F", "del\\x7F"},
      {"csi\xC2\x9B"
       "2J nel\xC2\x85",
       "csi\\xC2\\x9B2J nel\\xC2\\x85"},                        // C1 controls
      {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},                         // U+00A0 is not one
      {"\xFF\xFE", "\\xFF\\xFE"},                               // no UTF-8
      {"\xC3", "\\xC3"},                                        // cut short
      {"\xC0\xAF \xE0\x80\xAF", "\\xC0\\xAF \\xE0\\x80\\xAF"},  // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                      // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},             // past U+10FFFF
      {std::string_view("nul\0x", 5), "nul\\x00x"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(visible(text), shown) << text;
}

TEST(Visible, QuotedAndShownTokensUseIt) {
  EXPECT_EQ(quoted("a\x1B[2Jb"), "« a\\x1B[2Jb »");
  EXPECT_EQ(shownToken(std::string(39, 'x') + "\x1B" + "yyyy"),
            "« " + std::string(39, 'x') + "\\x1B… »");
}

}  // namespace
}  // namespace ky
