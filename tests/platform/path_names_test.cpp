// Paths split as the file calls and make rules need them: on this system the same parts
// std::filesystem finds, which the code used before it had to read "\" on Windows as well.
#include "platform/path_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ky::platform {
namespace {

TEST(PathNamesTest, SplitAsTheStandardLibrarySplits) {
  for (const std::string path :
       {"sheet.bmp", "art/sheet.bmp", "/sheet.bmp", "a/b/c.d.bmp", ".hidden", "art/.hidden.bmp",
        "..", "art/..", ".", "noext", "trailing.", "..two", "art/", "é ü/planche é.bmp"}) {
    SCOPED_TRACE(path);
    const std::filesystem::path standard(path);
    EXPECT_EQ(stemOf(path), standard.stem().string());
    EXPECT_EQ(nameOf(path), standard.filename().string());
    const std::string parent = standard.parent_path().string();
    if (standard.has_filename()) {
      EXPECT_EQ(folderOf(path), parent.empty() ? "." : parent);
    }
    EXPECT_EQ(withSlashes(path), path);
  }
}

}  // namespace
}  // namespace ky::platform
