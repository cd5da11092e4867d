// replaceFile's temporary file: a name that fits, the mode it gets, the leftovers it removes.
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "picture/files/descriptor.h"
#include "tests/cli/scratch_folder.h"

namespace ky {
namespace {

class ReplaceFile : public test::ScratchFolder {
 protected:
  void replace(const std::string& name, const std::string& text) {
    replaceFile(path(name), [&](TextSink& sink) { sink.write(text); });
  }
};

TEST_F(ReplaceFile, NamesAsLongAsTheFolderTakes) {
  // 255 bytes, and 254 ending in a two-byte character that a cut must not split.
  const std::string longest(255, 'x');
  const std::string accented = std::string(252, 'y') + "é";
  for (const std::string& name : {longest, accented}) {
    replace(name, "new");
    EXPECT_EQ(read(path(name)), "new");
    write(name, "old");
    replace(name, "again");
    EXPECT_EQ(read(path(name)), "again");
  }
  EXPECT_EQ(entries(), (std::set<std::string>{longest, accented}));

  const std::string prefix = temporaryPrefix(dir_.string(), longest);
  EXPECT_LE(prefix.size() + 16, 255u);
  // Two long names alike up to the cut keep their temporary files apart.
  EXPECT_NE(prefix, temporaryPrefix(dir_.string(), std::string(254, 'x') + "z"));
  EXPECT_EQ(temporaryPrefix(dir_.string(), "ship.s"), ".ship.s.ky-");
}

TEST_F(ReplaceFile, KeepsThePermissionBitsButSetUserAndGroupId) {
  write("ship.s", "old");
  ASSERT_EQ(::chmod(path("ship.s").c_str(), 06750), 0);
  replace("ship.s", "new");
  struct stat info {};
  ASSERT_EQ(::stat(path("ship.s").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
}

TEST_F(ReplaceFile, RemovesTheLeftoversOfKilledRunsOnTheSameTargetOnly) {
  const std::string longName(250, 'w');
  const std::string dead = ".ship.s.ky-0123456789abcdef";
  const std::string deadLong = temporaryPrefix(dir_.string(), longName) + "00000000aaaaaaaa";
  const std::string running = ".ship.s.ky-fedcba9876543210";
  const std::string others[] = {".ship.s.ky-0123", ".ship.s.ky-0123456789abcdeg",
                                ".other.s.ky-0123456789abcdef", ".ship.s.ky-0123456789abcdef0"};
  for (const std::string& name : {dead, deadLong, running}) write(name, "partial");
  for (const std::string& name : others) write(name, "not a leftover");
  // A run still writing holds its file locked.
  const Descriptor live(::open(path(running).c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(live.get(), LOCK_EX), 0);

  replace("ship.s", "new");
  replace(longName, "new");
  std::set<std::string> expected{"ship.s", longName, running};
  expected.insert(std::begin(others), std::end(others));
  EXPECT_EQ(entries(), expected);
}

// A chunk goes through a pipe in one write where the system lets the pipe grow; the text is the
// same whatever its size, and a pipe already larger is left as it is.
TEST(DescriptorSink, WidensAPipeAndPassesTheTextOnUnchanged) {
  for (const int before : {1 << 16, 1 << 21}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const Descriptor reader(ends[0]);
    const Descriptor writer(ends[1]);
    const int set = ::fcntl(writer.get(), F_SETPIPE_SZ, before);
    {
      DescriptorSink sink(writer.get());
      sink.write("move.l d0,d1\r\n");
      sink.flush();
    }
    const int after = ::fcntl(writer.get(), F_GETPIPE_SZ);
    if (set >= 0) {
      EXPECT_EQ(after, std::max(set, 1 << 20)) << before;
    }
    char text[32] = {};
    EXPECT_EQ(::read(reader.get(), text, sizeof text), 14);
    EXPECT_STREQ(text, "move.l d0,d1\r\n");
  }
}

}  // namespace
}  // namespace ky
