// ky-convert's own texts as a packaged program shows them: --version, --help and its man page.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"

namespace ky::test {
namespace {

const std::string kProgram = KY_CONVERT_PATH;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Columns on a terminal: UTF-8 continuation bytes take none.
std::size_t columns(const std::string& line) {
  std::size_t n = 0;
  for (const char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The option names in the left column of the help's option lines ("  -o, --output FICHIER  …").
std::vector<std::string> helpOptions(const std::string& help) {
  static const std::regex optionLine(R"(^  (-[-\w]*)(, (-[-\w]*))?)");
  std::vector<std::string> names;
  for (const std::string& line : linesOf(help)) {
    std::smatch m;
    if (!std::regex_search(line, m, optionLine)) continue;
    names.push_back(m[1]);
    if (m[3].matched) names.push_back(m[3]);
  }
  return names;
}

TEST(VersionTest, GnuLayout) {
  const ChildResult r = runChild(kProgram, {"--version"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "ky-convert (Ky) " KY_EXPECTED_VERSION
                   "\n"
                   "Copyright (C) 2026 the Ky developers\n"
                   "Licence MIT <https://opensource.org/licenses/MIT>.\n"
                   "Ceci est un logiciel libre. Vous êtes libre de le modifier et de le\n"
                   "redistribuer. Ce logiciel n'est accompagné d'ABSOLUMENT AUCUNE GARANTIE,\n"
                   "dans les limites permises par la loi.\n");
}

TEST(HelpTest, FitsEightyColumns) {
  for (const char* flag : {"--help", "--version"}) {
    const ChildResult r = runChild(kProgram, {flag});
    for (const std::string& line : linesOf(r.out)) {
      EXPECT_LE(columns(line), 80u) << flag << ": " << line;
    }
  }
}

TEST(HelpTest, ManPageHasEveryOption) {
  std::ifstream in(KY_CONVERT_MAN_PAGE);
  ASSERT_TRUE(in) << KY_CONVERT_MAN_PAGE;
  std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // roff writes a hyphen that must stay one as \-.
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");

  const std::vector<std::string> options = helpOptions(runChild(kProgram, {"--help"}).out);
  EXPECT_GE(options.size(), 2u);
  for (const std::string& option : options) {
    EXPECT_TRUE(std::regex_search(page, std::regex("(^|[^-\\w])" + option + "($|[^-\\w])")))
        << option << " missing from " << KY_CONVERT_MAN_PAGE;
  }
}

}  // namespace
}  // namespace ky::test
