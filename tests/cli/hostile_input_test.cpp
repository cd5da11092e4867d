// Names and bytes from the user's files that must not turn against them: a byte-order mark as
// editors save it, a NUL that would cut a name, a name make would read as a command, controls that
// would drive the terminal, names two C identifiers become, a list of millions of cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/scratch_folder.h"
#include "tests/cli/test_bitmap.h"

namespace ky::test {
namespace {

const std::string kProgram = KY_CONVERT_PATH;

std::string ships() {
  return makeBitmap24(16, 48, [](int x, int y) { return (x + y) % 3 == 0 ? kBmpBlack : kBmpRed; });
}

using HostileInput = ScratchFolder;

TEST_F(HostileInput, AnArgumentFileSavedWithAByteOrderMarkReadsAsWithout) {
  const std::string sheet = write("ships.bmp", ships());
  write("plain.args", "--size 16\n--masked\n");
  write("marked.args", "\xEF\xBB\xBF--size 16\n--masked\n");
  const ChildResult plain = runChild(kProgram, {"@" + path("plain.args"), sheet});
  const ChildResult marked = runChild(kProgram, {"@" + path("marked.args"), sheet});
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  EXPECT_EQ(marked.exitStatus, 0) << marked.err;
  EXPECT_EQ(marked.out, plain.out);
  EXPECT_EQ(marked.err, "");
}

// Each refused before anything is written, in one line naming what is wrong, no control byte
// reaching standard error raw.
TEST_F(HostileInput, RefusedInOneLine) {
  const std::string sheet = write("ships.bmp", ships());
  write("nul.args", std::string("--size 16\nsh\0ips.bmp\n", 22));
  write("o;x.args", "--size 16\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string line;  // a part of the one line told
  };
  const std::vector<Case> cases = {
      {"a NUL in an @file",
       {"@" + path("nul.args"), sheet},
       2,
       "nul.args:2: octet nul dans un fichier d'arguments"},
      {"an @file make reads as a recipe",
       {"@" + path("o;x.args"), sheet, "-o", path("x.s"), "-M", path("x.d")},
       2,
       "contient « ; »"},
      {"a name with a title change",
       {"@" + path("\x1B]0;T\x07.args"), "-o", path("y.s")},
       2,
       "\\x1B]0;T\\x07.args"},
      {"a picture that is a terminal command",
       {"--size", "16", path("\x1B[2J.bmp")},
       1,
       "\\x1B[2J.bmp"},
      {"a header an #include cannot name",
       {"--lang", "c", "--header", path("a\"b.h"), sheet, "-o", path("z.c")},
       2,
       "qu'un #include ne peut pas écrire"},
      {"two labels one C identifier",
       {"--size", "16", "--lang", "c", "--sprite-name", "fonc\u00E9", "--sprite-name", "fonce",
        sheet, "-o", path("z.c")},
       1,
       "deviennent le même identificateur « fonce »"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = runChild(kProgram, c.args);
    EXPECT_EQ(r.exitStatus, c.status) << r.err;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find_first_of("\x1B\x07"), std::string::npos) << r.err;
    EXPECT_EQ(entries(), (std::set<std::string>{"ships.bmp", "nul.args", "o;x.args"}));
  }
}

// --skip-empty over a row of many empty cells names them in one short line.
TEST_F(HostileInput, ManySkippedCellsStayOneShortLine) {
  const std::string grid = write("wide.bmp", makeBitmap24(16 * 4000, 16, [](int x, int) {
                                   return x < 16 || (x >= 32 && x < 48) ? kBmpBlack : kBmpRed;
                                 }));
  const ChildResult r =
      runChild(kProgram, {"--size", "16", "--grid", "--skip-empty", grid, "-o", path("g.s")});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.err.find("cellules sans pixel visible ignorées: 2, 4 à 4000"), std::string::npos)
      << r.err;
  EXPECT_LT(r.err.size(), 200u);
}

}  // namespace
}  // namespace ky::test
