#include "engine/labels/label_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/gnu_as.h"

namespace ky {
namespace {

struct LabelCase {
  const char* label;
  bool reserved;
  char badFirst;
  char breaker;
};

// Each label as GNU as --mri takes it at the start of a line with a colon: reserved names are
// "already defined", a bad first character is "junk at end of line", a breaker ends the label
// there (junk, or a comment the rest of the label silently goes into).
const LabelCase kLabels[] = {
    {"ship", false, 0, 0},   {"_x.1", false, 0, 0},   {"foncé", false, 0, 0},
    {"a$b", false, 0, 0},    {"?a", false, 0, 0},     {"$a", false, 0, 0},
    {".x", false, 0, 0},     {"a8", false, 0, 0},     {"d8", false, 0, 0},
    {"fp8", false, 0, 0},    {"mask1", false, 0, 0},  {"sc", false, 0, 0},
    {"a1", true, 0, 0},      {"d0", true, 0, 0},      {"D7", true, 0, 0},
    {"sp", true, 0, 0},      {"SP", true, 0, 0},      {"pc", true, 0, 0},
    {"sr", true, 0, 0},      {"ccr", true, 0, 0},     {"usp", true, 0, 0},
    {"mask", true, 0, 0},    {"MASK", true, 0, 0},    {"dc", true, 0, 0},
    {".text", true, 0, 0},   {"zpc", true, 0, 0},     {"1abc", false, '1', 0},
    {"%a", false, '%', '%'}, {"@a", false, '@', '@'}, {"a-b", false, 0, '-'},
    {"a+b", false, 0, '+'},  {"a(b", false, 0, '('},  {"a/b", false, 0, '/'},
    {"a*b", false, 0, '*'},  {"a#b", false, 0, '#'},  {"a|b", false, 0, '|'},
    {"a b", false, 0, ' '},  {"a;b", false, 0, ';'},  {"a,b", false, 0, ','},
    {"a:b", false, 0, ':'},  {"a'b", false, 0, '\''}, {"a\"b", false, 0, '"'},
};

TEST(LabelRules, EachRuleOnItsOwn) {
  for (const LabelCase& c : kLabels) {
    EXPECT_EQ(isMriReservedName(c.label), c.reserved) << c.label;
    EXPECT_EQ(badFirstCharacter(c.label), c.badFirst) << c.label;
    EXPECT_EQ(labelBreaker(c.label), c.breaker) << c.label;
  }
  EXPECT_EQ(labelBreaker("a;b c"), ';');
  EXPECT_EQ(badFirstCharacter(""), 0);
  // GNU as takes mixed case as a label, A68k reads register names in any case.
  EXPECT_TRUE(isMriReservedName("Sp"));
}

// GNU as's answer for each: a good label assembles, one more line of what a breaker leaves of it
// (the label up to the breaker) makes a clean text fail, since the first line defined just that.
TEST(LabelRules, TheAssemblerAgrees) {
  if (!test::haveMriAssembler()) GTEST_SKIP() << "m68k-linux-gnu-as missing";
  for (const LabelCase& c : kLabels) {
    const std::string label = c.label;
    std::string source = label + ":\n dc.w 1\n";
    if (c.breaker != 0 && c.badFirst == 0) source += label.substr(0, label.find(c.breaker)) + ":\n";
    const auto as = test::assembleMri(source);
    ASSERT_TRUE(as);
    EXPECT_EQ(as->clean(), !c.reserved && c.badFirst == 0 && c.breaker == 0)
        << label << ": " << as->messages;
  }
}

TEST(LabelRules, EveryReservedNameIsRefusedByTheAssembler) {
  if (!test::haveMriAssembler()) GTEST_SKIP() << "m68k-linux-gnu-as missing";
  // Every two-letter name and the families around the reserved ones, one label a line: the lines
  // GNU as refuses are exactly those of the names the table holds.
  std::vector<std::string> names;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) names.push_back({a, b});
    for (char d = '0'; d <= '9'; ++d) names.push_back({a, d});
  }
  for (const char* base : {"za", "zd", "fp", "acc", "acr", "bac", "bad", "cop", "mbar", "rambar",
                           "rombar", "dacr", "iacr", "itt", "dtt", "tt", "ac"})
    for (char d = '0'; d <= '9'; ++d) names.push_back(std::string(base) + d);
  for (const char* other :
       {"ccr",    "usp",    "isp",     "msp",    "vbr",   "sfc",   "dfc",      "mask",
        "cacr",   "zpc",    "fpcr",    "fpsr",   "fpiar", "macsr", "accext01", "accext23",
        "pcr1l0", "pcr3u1", "control", "status", ".text", ".data", ".bss",     "ship"})
    names.push_back(other);
  std::string source;
  for (const std::string& name : names) source += name + ":\n";
  const auto as = test::assembleMri(source);
  ASSERT_TRUE(as);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string at = "t.s:" + std::to_string(i + 1) + ": Error: symbol `" + names[i] + "'";
    EXPECT_EQ(as->messages.find(at) != std::string::npos, isMriReservedName(names[i])) << names[i];
  }
}

}  // namespace
}  // namespace ky
