// ky-convert's own texts as a packaged program shows them: --version, --help and its man page; the
// man page, the bash completion and the README held to the option table; and the examples of the
// help, the man page and the README, run as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/option_table.h"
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
      EXPECT_FALSE(std::regex_search(shown, std::regex(R"([^\s]\s+[:?!](\s|$))")))
          << "a space before : ? or ! in " << section << ": " << line;
    }
    // A link is shown between ⟨ ⟩.
    EXPECT_NE(r.out.find("\u27E8" + bugs[1].str() + "\u27E9"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\u27E8" + home[1].str() + "\u27E9"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("example.org"), std::string::npos);
  }
}

// ---- the option table ------------------------------------------------------------------------

using RowSet = std::set<const OptionRow*>;

RowSet rowsOf(std::initializer_list<Mode> modes) {
  RowSet rows;
  for (const OptionRow& row : optionTable()) {
    if (std::find(modes.begin(), modes.end(), row.mode) != modes.end()) rows.insert(&row);
  }
  return rows;
}

std::set<std::string> allSpellings(const RowSet& rows) {
  std::set<std::string> names;
  for (const OptionRow* row : rows) {
    for (const std::string_view name : spellings(*row)) names.emplace(name);
  }
  return names;
}

// The options a piece of roff names, "\-" a hyphen again: words starting with one or two hyphens
// after a space, a bracket or a bar ("ky-convert" is no option).
std::vector<std::string> roffOptions(const std::string& roff) {
  const std::string text = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
  static const std::regex option(R"((?:^|[\s\[|"])(--?[A-Za-z][-A-Za-z]*))");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

// The rows that names spell; a name the table does not have fails the test.
RowSet rowsNamed(const std::vector<std::string>& names, const std::string& where) {
  RowSet rows;
  for (const std::string& name : names) {
    const OptionRow* row = findOption(name);
    EXPECT_NE(row, nullptr) << name << " in " << where << " is not in the option table";
    if (row != nullptr) rows.insert(row);
  }
  return rows;
}

std::set<std::string> namesOf(const RowSet& rows) {
  std::set<std::string> names;
  for (const OptionRow* row : rows) names.emplace(row->longName);
  return names;
}

// The lines of a man page section, from its .SH to the next.
std::string manSection(const std::string& page, const std::string& title) {
  const std::size_t start = page.find("\n.SH " + title + "\n");
  EXPECT_NE(start, std::string::npos) << title;
  if (start == std::string::npos) return "";
  const std::size_t end = page.find("\n.SH ", start + 1);
  return page.substr(start + 5 + title.size(), end - start - 5 - title.size());
}

// Each synopsis line (the forward way, --reverse, the options that stand alone) names exactly
// the options of its way.
TEST(OptionTableDocs, ManSynopsisNamesEachWaysOptions) {
  const std::string synopsis = manSection(fileText(KY_CONVERT_MAN_PAGE), "SYNOPSIS");
  std::vector<std::string> blocks;
  for (std::size_t start = 0;;) {
    const std::size_t br = synopsis.find("\n.br\n", start);
    blocks.push_back(synopsis.substr(start, br - start));
    if (br == std::string::npos) break;
    start = br + 5;
  }
  ASSERT_EQ(blocks.size(), 3u) << synopsis;
  const RowSet expected[] = {rowsOf({Mode::Forward, Mode::Both}),
                             rowsOf({Mode::Reverse, Mode::Both}), rowsOf({Mode::Alone})};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(namesOf(rowsNamed(roffOptions(blocks[i]), "the synopsis")), namesOf(expected[i]))
        << blocks[i];
  }
}

// OPTIONS has a paragraph for every spelling of every row, and for nothing else, each headed by
// the row's value: its words, or what the help calls it.
TEST(OptionTableDocs, ManOptionsNameEverySpelling) {
  const std::vector<std::string> lines =
      linesOf(manSection(fileText(KY_CONVERT_MAN_PAGE), "OPTIONS"));
  std::set<std::string> named;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    const std::string& head = lines[i + 1];
    for (const std::string& name : roffOptions(head)) {
      named.insert(name);
      const OptionRow* row = findOption(name);
      if (row == nullptr || row->kind == ValueKind::Flag) continue;
      std::vector<std::string_view> value = words(*row);
      if (value.empty()) value = {row->metavar};
      for (const std::string_view part : value)
        EXPECT_NE(head.find(part), std::string::npos) << head << " lacks " << part;
    }
  }
  rowsNamed({named.begin(), named.end()}, "OPTIONS");
  EXPECT_EQ(named, allSpellings(rowsOf({Mode::Forward, Mode::Reverse, Mode::Both, Mode::Alone})));
}

// Every option the README names in its code is one of the table's (beside GNU as's --mri and
// CMake's -D).
TEST(OptionTableDocs, ReadmeNamesOnlyTheTablesOptions) {
  std::vector<std::string> named;
  bool inBlock = false;
  static const std::regex span("`([^`]*)`");
  static const std::regex option(R"((?:^|[\s(\[])(--?[A-Za-z][-A-Za-z0-9]*))");
  for (const std::string& line : linesOf(fileText(KY_README))) {
    if (line.starts_with("```")) {
      inBlock = !inBlock;
      continue;
    }
    std::vector<std::string> code;
    if (inBlock) {
      if (const std::size_t at = line.find("ky-convert "); at != std::string::npos)
        code.push_back(line.substr(at + 11));
    } else {
      for (auto it = std::sregex_iterator(line.begin(), line.end(), span);
           it != std::sregex_iterator(); ++it)
        code.push_back((*it)[1]);
    }
    for (const std::string& piece : code) {
      for (auto it = std::sregex_iterator(piece.begin(), piece.end(), option);
           it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        if (name != "--mri" && !name.starts_with("-D")) named.push_back(name);
      }
    }
  }
  EXPECT_GE(named.size(), 20u);
  rowsNamed(named, KY_README);
}

class CompletionTest : public ScratchFolder {
 protected:
  // What the completion offers for a command line whose last word is being completed.
  std::set<std::string> offered(const std::vector<std::string>& words) {
    std::string script = "source '" KY_COMPLETION "' && COMP_WORDS=(";
    for (const std::string& word : words) script += " '" + word + "'";
    script +=
        ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _ky_convert &&"
        " printf '%s\\n' \"${COMPREPLY[@]}\"";
    const ChildResult r = runChild("/bin/bash", {"-c", script});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    std::set<std::string> out;
    for (const std::string& line : linesOf(r.out)) {
      if (!line.empty()) out.insert(line);
    }
    return out;
  }
};

// After "-" the table's options: all of them before --reverse, after it those of the way back.
TEST_F(CompletionTest, OffersTheTablesOptionsForEachWay) {
  EXPECT_EQ(offered({"ky-convert", "-"}),
            allSpellings(rowsOf({Mode::Forward, Mode::Reverse, Mode::Both, Mode::Alone})));
  RowSet back = rowsOf({Mode::Reverse, Mode::Both, Mode::Alone});
  back.erase(findOption("--reverse"));
  EXPECT_EQ(offered({"ky-convert", "--reverse", "-"}), allSpellings(back));
}

// After an option that takes a value: its words, files for a file, nothing for a number or a text.
TEST_F(CompletionTest, OffersEachOptionsValues) {
  const std::string file = write("sheet.bmp", "");
  for (const OptionRow& row : optionTable()) {
    if (row.kind == ValueKind::Flag) continue;
    std::set<std::string> wanted;
    std::string typed;
    switch (row.kind) {
      case ValueKind::Word:
        for (const std::string_view word : words(row)) wanted.emplace(word);
        break;
      case ValueKind::File:
      case ValueKind::FileOrStream:
      case ValueKind::Colours:
        wanted = {file};
        typed = path("sh");
        break;
      default:
        typed = path("sh");  // not even a file
        break;
    }
    for (const std::string_view name : spellings(row)) {
      EXPECT_EQ(offered({"ky-convert", std::string(name), typed}), wanted) << name;
    }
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
