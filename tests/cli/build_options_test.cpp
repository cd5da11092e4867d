// What a build hands ky-convert: argument files, and the make rule it writes back.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/argument_files.h"
#include "cli/depfile.h"
#include "tests/cli/scratch_folder.h"

namespace ky::test {
namespace {

TEST(MakeEscaped, AsGnuMakeReadsNames) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ships.bmp", "ships.bmp"}, {"my ships.bmp", "my\\ ships.bmp"},
      {"a\tb", "a\\\tb"},         {"$cost#1.bmp", "$$cost\\#1.bmp"},
      {"dir\\ x", "dir\\\\\\ x"},  // the backslash before a space doubled
      {"dir\\x", "dir\\x"},        // elsewhere left alone
  };
  for (const auto& [name, escaped] : cases) {
    EXPECT_EQ(makePrerequisite(name), escaped) << name;
    EXPECT_EQ(makeTarget(name), escaped) << name;
  }
  // make reads '|' literally in a target and '%' literally in a prerequisite, and no other way.
  EXPECT_EQ(makePrerequisite("a|b%:c"), "a\\|b%\\:c");
  EXPECT_EQ(makeTarget("a|b%:c"), "a|b\\%\\:c");
  EXPECT_TRUE(makeNameProblem("a\nb").has_value());
  EXPECT_FALSE(makeNameProblem("a b").has_value());
}

TEST(DepfileText, TargetPicturesAndPhonyRules) {
  EXPECT_EQ(depfileText("out.s", {"a.bmp", "-", "b c.png"}, false), "out.s: a.bmp b\\ c.png\n");
  EXPECT_EQ(depfileText("out.s", {"a.bmp"}, true), "out.s: a.bmp\n\na.bmp:\n");
}

using ArgumentFiles = ScratchFolder;

std::vector<std::string> expand(std::vector<std::string> args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  const ExpandedArguments result = expandArgumentFiles(views);
  EXPECT_FALSE(result.error) << *result.error;
  return result.args;
}

TEST_F(ArgumentFiles, OneArgumentALineCommentsAndOptionValues) {
  const std::string flags = write("ships.flags",
                                  "# the ships\r\n"
                                  "--size 16\n"
                                  "\t--masked  \n"
                                  "\n"
                                  "--comment   un vaisseau\n"
                                  "my ships.bmp\n"
                                  "--\n"
                                  "-odd name.bmp");
  EXPECT_EQ(
      expand({"-j", "2", "@" + flags, "-o", "x.s"}),
      (std::vector<std::string>{"-j", "2", "--size", "16", "--masked", "--comment", "un vaisseau",
                                "my ships.bmp", "--", "-odd name.bmp", "-o", "x.s"}));
  // After "--" an @ is a picture.
  EXPECT_EQ(expand({"--", "@" + flags}), (std::vector<std::string>{"--", "@" + flags}));
}

TEST_F(ArgumentFiles, NestedMissingAndBareAreErrors) {
  const std::string nested = write("n.flags", "--size 16\n  @other.flags\n");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"@" + nested, nested + ":2: @other.flags dans un fichier d'arguments n'est pas lu"},
      {"@" + path("none.flags"), path("none.flags") + ": fichier d'arguments introuvable"},
      {"@", "@: nom de fichier d'arguments manquant"},
  };
  for (const auto& [arg, start] : cases) {
    const std::vector<std::string_view> args = {arg};
    const ExpandedArguments result = expandArgumentFiles(args);
    ASSERT_TRUE(result.error) << arg;
    EXPECT_TRUE(result.error->starts_with(start)) << *result.error;
  }
}

}  // namespace
}  // namespace ky::test
