// The names a C header makes of its file's name.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/c_source.h"

namespace ky {
namespace {

TEST(CHeaderGuard, NamedAfterTheFileNeverAReservedName) {
  const std::pair<const char*, const char*> cases[] = {{"out/ships.h", "SHIPS"},
                                                       {"8bit.h", "KY_8BIT"},
                                                       {"_tiles.h", "KY_TILES"},
                                                       {"foncé.h", "FONCE"}};
  for (const auto& [name, base] : cases) {
    const std::string text = cHeaderText(ConvertSettings{}, 2, name);
    const std::string guard = std::string(base) + "_H";
    EXPECT_EQ(text.rfind("#ifndef " + guard + "\r\n#define " + guard + "\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("#define " + std::string(base) + "_SPRITE_COUNT 2"), std::string::npos)
        << text;
  }
}

TEST(CHeaderInclude, NamesAnIncludeCannotWriteAreSaid) {
  EXPECT_FALSE(cIncludeProblem("out/ships.h"));
  EXPECT_FALSE(cIncludeProblem("a\\b/ships.h"));  // the folder is not written
  for (const char* name : {"a\"b.h", "a\\b.h", "a\nb.h"}) {
    const auto problem = cIncludeProblem(name);
    ASSERT_TRUE(problem) << name;
    EXPECT_EQ(problem->find('\n'), std::string::npos) << *problem;
  }
}

}  // namespace
}  // namespace ky
