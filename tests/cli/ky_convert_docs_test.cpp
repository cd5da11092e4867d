// ky-convert's own texts as a packaged program shows them: --version, --help and its man page; and
// the examples of the help, the man page and the README, run as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/scratch_folder.h"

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

std::string fileText(const char* path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
  std::string page = fileText(KY_CONVERT_MAN_PAGE);
  // roff writes a hyphen that must stay one as \-.
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");

  const std::vector<std::string> options = helpOptions(runChild(kProgram, {"--help"}).out);
  EXPECT_GE(options.size(), 2u);
  for (const std::string& option : options) {
    EXPECT_TRUE(std::regex_search(page, std::regex("(^|[^-\\w])" + option + "($|[^-\\w])")))
        << option << " missing from " << KY_CONVERT_MAN_PAGE;
  }
}

// Each man page as man shows it: no space before ":" "?" "!" (but inside « », where a character is
// shown, or as a value after an option), plain French in NAME, and the bug tracker and home page
// the AppStream data names, as the one place to report a bug.
TEST(ManPagesTest, RenderedInTheHouseStyle) {
  if (runChild("/bin/sh", {"-c", "command -v man && command -v col"}).exitStatus != 0)
    GTEST_SKIP() << "man-db or col missing";
  const std::string metainfo = fileText(KY_METAINFO);
  std::smatch bugs;
  std::smatch home;
  ASSERT_TRUE(std::regex_search(metainfo, bugs, std::regex(R"(<url type="bugtracker">([^<]+)<)")));
  ASSERT_TRUE(std::regex_search(metainfo, home, std::regex(R"(<url type="homepage">([^<]+)<)")));
  // Two lines of ky-convert's option list that still put a space before a colon, until that
  // list's ".B word" lines are rewritten.
  const std::vector<std::string> pending = {"gnu : ce que lit GNU as", "c : une source C"};
  for (const char* name : {"ky.1", "ky-convert.1"}) {
    SCOPED_TRACE(name);
    const std::string page = std::string(KY_MAN_DIR) + "/" + name;
    const ChildResult r = runChild(
        "/bin/sh", {"-c", "MANWIDTH=80 LC_ALL=C.UTF-8 man -l '" + page + "' 2>&1 | col -b"});
    ASSERT_EQ(r.exitStatus, 0);
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GT(lines.size(), 20u) << r.out;
    std::string section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (!line.empty() && line[0] != ' ' && line[0] != '\t') section = line;
      if (section == "NOM" && i > 0 && lines[i - 1] == "NOM") {
        EXPECT_EQ(line.find("gray4"), std::string::npos) << line;
      }
      const std::string shown = std::regex_replace(line, std::regex("« [^»]* »"), "«»");
      if (!std::regex_search(shown, std::regex(R"([^\s]\s+[:?!](\s|$))"))) continue;
      bool known = false;
      for (const std::string& p : pending) known = known || line.find(p) != std::string::npos;
      EXPECT_TRUE(known) << "a space before : ? or ! in " << section << ": " << line;
    }
    // A link is shown between ⟨ ⟩.
    EXPECT_NE(r.out.find("\u27E8" + bugs[1].str() + "\u27E9"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\u27E8" + home[1].str() + "\u27E9"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("example.org"), std::string::npos);
  }
}

// ---- examples --------------------------------------------------------------------------------

// The help's examples: the lines under "Exemples:".
std::vector<std::string> helpExamples(const std::string& help) {
  std::vector<std::string> commands;
  bool inExamples = false;
  for (const std::string& line : linesOf(help)) {
    if (line == "Exemples:") inExamples = true;
    if (inExamples && line.starts_with("  ky-convert ")) commands.push_back(line.substr(2));
  }
  return commands;
}

// The man page's: the commands between .EX and .EE, roff's \- a hyphen again (the Makefile and
// CMake examples beside them are not commands).
std::vector<std::string> manExamples(const std::string& page) {
  std::vector<std::string> commands;
  bool inExample = false;
  for (const std::string& line : linesOf(page)) {
    if (line == ".EX" || line == ".EE") {
      inExample = line == ".EX";
    } else if (inExample && line.starts_with("ky\\-convert ")) {
      commands.push_back(std::regex_replace(line, std::regex(R"(\\-)"), "-"));
    }
  }
  return commands;
}

// The README's: the lines of its code blocks that run ky-convert.
std::vector<std::string> readmeExamples(const std::string& readme) {
  std::vector<std::string> commands;
  bool inBlock = false;
  for (const std::string& line : linesOf(readme)) {
    if (line.starts_with("```")) inBlock = !inBlock;
    if (inBlock && line.starts_with("build/bin/ky-convert ")) commands.push_back(line);
  }
  return commands;
}

class ExamplesTest : public ScratchFolder {
 protected:
  // Runs the commands in order in the scratch folder, with ky-convert on the path: each succeeds
  // silently, and what it writes is there and not empty.
  void runAll(const std::vector<std::string>& commands) {
    ASSERT_GE(commands.size(), 2u);
    const std::string bin = std::filesystem::path(kProgram).parent_path().string();
    static const std::regex written(R"((?:^| )(?:-o|>) (\S+))");
    for (const std::string& command : commands) {
      const ChildResult r = runChild("/bin/sh", {"-c", "PATH='" + bin + "':\"$PATH\" && cd '" +
                                                           dir_.string() + "' && " + command});
      EXPECT_EQ(r.exitStatus, 0) << command << "\n" << r.err;
      EXPECT_EQ(r.err, "") << command;
      std::smatch m;
      if (std::regex_search(command, m, written)) {
        EXPECT_GT(read(path(m[1].str())).size(), 0u) << command;
      } else {
        EXPECT_NE(r.out, "") << command;
      }
    }
  }
  void copySamples(const std::filesystem::path& to) {
    std::filesystem::create_directories(to);
    for (const char* name : {"sheet16.bmp", "sheet16.png", "sheet32.bmp"})
      std::filesystem::copy_file(std::filesystem::path(KY_SAMPLE_DIR) / name, to / name);
  }
};

TEST_F(ExamplesTest, HelpExamplesRunInTheSampleFolder) {
  copySamples(dir_);
  runAll(helpExamples(runChild(kProgram, {"--help"}).out));
}

TEST_F(ExamplesTest, ManPageExamplesRunInTheSampleFolder) {
  copySamples(dir_);
  runAll(manExamples(fileText(KY_CONVERT_MAN_PAGE)));
}

// From the top of a tree: build/bin/ky-convert and resources/sample/; what they write goes into
// build/, and the tree is left as it was.
TEST_F(ExamplesTest, ReadmeExamplesRunFromTheTop) {
  copySamples(dir_ / "resources" / "sample");
  std::filesystem::create_directories(dir_ / "build");
  std::filesystem::create_directory_symlink(std::filesystem::path(kProgram).parent_path(),
                                            dir_ / "build" / "bin");
  const std::vector<std::string> commands = readmeExamples(fileText(KY_README));
  EXPECT_EQ(commands.size(), 18u);  // every block's commands found
  runAll(commands);
  EXPECT_EQ(entries(), (std::set<std::string>{"build", "resources"}));
  std::set<std::string> samples;
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "resources" / "sample"))
    samples.insert(e.path().filename().string());
  EXPECT_EQ(samples, (std::set<std::string>{"sheet16.bmp", "sheet16.png", "sheet32.bmp"}));
}

}  // namespace
}  // namespace ky::test
