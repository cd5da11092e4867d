// The files a run reads and writes: an output on one of its inputs or on another output refused
// before anything is written; outputs put in place together, so that one that cannot be written
// leaves every target as it was; the make rule naming every file read, and make rerunning when
// one of them changes.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/scratch_folder.h"
#include "tests/cli/test_bitmap.h"

namespace ky::test {
namespace {

const std::string kProgram = KY_CONVERT_PATH;

std::string ships() {
  return makeBitmap24(16, 32, [](int x, int y) { return (x + y) % 3 == 0 ? kBmpBlack : kBmpRed; });
}

constexpr const char* kPalette = "GIMP Palette\n#\n224 248 208\n136 192 112\n52 104 86\n8 24 32\n";

// The scratch folder's files: ships.png (a bitmap under another name, as a slip would give),
// ships.gpl, ships.args, ships.s, and hard.png a hard link to ships.png; "@X" in a case's
// arguments stands for the path of X there.
class RunFilesTest : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    write("ships.png", ships());
    write("ships.gpl", kPalette);
    write("ships.args", "--size 16\n--masked\n");
    std::filesystem::create_hard_link(path("ships.png"), path("hard.png"));
    std::filesystem::create_directory_symlink(".", path("here"));
    ASSERT_EQ(
        runChild(kProgram, {"--size", "16", path("ships.png"), "-o", path("ships.s")}).exitStatus,
        0);
  }

  std::vector<std::string> resolved(const std::vector<std::string>& args) const {
    std::vector<std::string> out;
    for (const std::string& arg : args) {
      if (arg.starts_with("@@")) {
        out.push_back("@" + path(arg.substr(2)));
      } else {
        out.push_back(arg.starts_with('@') ? path(arg.substr(1)) : arg);
      }
    }
    return out;
  }

  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> bytes;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.is_regular_file()) bytes[e.path().filename().string()] = read(e.path().string());
    return bytes;
  }
};

const auto caseName = [](const auto& info) { return std::string(info.param.name); };

struct Slip {
  const char* name;
  std::vector<std::string> args;
  const char* output;  // as given
  const char* other;   // the input or output it would overwrite, as given
};

class SlipTest : public RunFilesTest, public ::testing::WithParamInterface<Slip> {};

TEST_P(SlipTest, IsRefusedBeforeAnythingIsWritten) {
  const Slip& slip = GetParam();
  const std::map<std::string, std::string> before = files();
  const ChildResult r = runChild(kProgram, resolved(slip.args));
  EXPECT_EQ(r.exitStatus, 2) << r.err;
  EXPECT_EQ(r.out, "");
  // One line naming both.
  const std::string output = resolved({slip.output}).front();
  const std::string other = resolved({slip.other}).front();
  EXPECT_TRUE(r.err.starts_with("ky-convert: " + output + ": ")) << r.err;
  EXPECT_NE(r.err.find("« " + other + " »"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(files(), before);
}

const std::vector<std::string> k16 = {"--size", "16"};

std::vector<std::string> with(std::vector<std::string> args) {
  args.insert(args.begin(), k16.begin(), k16.end());
  return args;
}

INSTANTIATE_TEST_SUITE_P(
    OutputOnAFileOfTheRun, SlipTest,
    ::testing::Values(
        Slip{"TextOnThePicture", with({"@ships.png", "-o", "@ships.png"}), "@ships.png",
             "@ships.png"},
        Slip{"RuleOnThePicture", with({"@ships.png", "-o", "@out.s", "-M", "@ships.png"}),
             "@ships.png", "@ships.png"},
        Slip{"HeaderOnThePicture",
             with({"--lang", "c", "@ships.png", "-o", "@out.c", "--header", "@ships.png"}),
             "@ships.png", "@ships.png"},
        Slip{"PreviewOnThePicture", with({"@ships.png", "-o", "@out.s", "--preview", "@ships.png"}),
             "@ships.png", "@ships.png"},
        Slip{"TextOnThePalette", with({"--shades", "@ships.gpl", "@ships.png", "-o", "@ships.gpl"}),
             "@ships.gpl", "@ships.gpl"},
        Slip{"TextOnTheArgumentFile",
             {"@@ships.args", "@ships.png", "-o", "@ships.args"},
             "@ships.args",
             "@ships.args"},
        Slip{
            "BitmapOnTheText", {"--reverse", "@ships.s", "-o", "@ships.s"}, "@ships.s", "@ships.s"},
        Slip{"TwoOutputsOnANewFile", with({"@ships.png", "-o", "@x.s", "-M", "@x.s"}), "@x.s",
             "@x.s"},
        Slip{"TwoOutputsOnAnOldFile", with({"@ships.png", "-o", "@ships.s", "-M", "@ships.s"}),
             "@ships.s", "@ships.s"},
        Slip{"DotInOneName", with({"@ships.png", "-o", "@./x.s", "-M", "@x.s"}), "@x.s", "@./x.s"},
        Slip{"LinkedFolderInOneName", with({"@ships.png", "-o", "@here/x.s", "--preview", "@x.s"}),
             "@x.s", "@here/x.s"},
        Slip{"HardLink", with({"@ships.png", "-o", "@hard.png"}), "@hard.png", "@ships.png"},
        Slip{"WatchedPreviewOnItsPicture",
             with({"--watch", "@ships.png", "-o", "@out.s", "--preview", "@ships.png"}),
             "@ships.png", "@ships.png"}),
    caseName);

// A regular file where the output's folder should be: no write there succeeds, even as root.
struct Failing {
  const char* name;
  std::vector<std::string> args;
};

class FailingOutputTest : public RunFilesTest, public ::testing::WithParamInterface<Failing> {};

TEST_P(FailingOutputTest, LeavesTheTextAsItWas) {
  const Failing& c = GetParam();
  write("old.s", "old text\n");
  write("blocked", "a file, not a folder\n");
  const std::map<std::string, std::string> before = files();
  const ChildResult r = runChild(kProgram, resolved(c.args));
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(r.err.starts_with("ky-convert: " + path("blocked/out")));
  EXPECT_EQ(files(), before) << "the old text replaced, or a temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    EachOutput, FailingOutputTest,
    ::testing::Values(
        Failing{"Rule", with({"@ships.png", "-o", "@old.s", "-M", "@blocked/out.d"})},
        Failing{"Header",
                with({"--lang", "c", "@ships.png", "-o", "@old.s", "--header", "@blocked/out.h"})},
        Failing{"Preview", with({"@ships.png", "-o", "@old.s", "--preview", "@blocked/out.png"})}),
    caseName);

TEST_F(RunFilesTest, AFolderGivenForAnOutputIsToldWithThatOption) {
  std::filesystem::create_directory(path("folder"));
  for (const std::string option : {"-M", "--preview"}) {
    const ChildResult r =
        runChild(kProgram, with({path("ships.png"), "-o", path("out.s"), option, path("folder")}));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "ky-convert: " + path("folder") + ": c'est un dossier; indiquez avec " +
                         option + " un nom de fichier\n");
    EXPECT_FALSE(std::filesystem::exists(path("out.s")));
  }
}

// The rule names the picture, the @file and the palette; make runs the text again when the
// palette changes, and not before.
TEST_F(RunFilesTest, MakeRerunsWhenThePaletteChanges) {
  write("flags", "--size 16\n--shades " + path("ships.gpl") + "\n" + path("ships.png") + "\n");
  write("Makefile", "out.s: ; " + kProgram + " @" + path("flags") + " -o $@ -M out.d -MP\n" +
                        "-include out.d\n");
  const auto make = [this] { return runChild("/usr/bin/make", {"-C", dir_.string()}); };
  ChildResult r = make();
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(read(path("out.d")), "out.s: " + path("ships.png") + " " + path("flags") + " " +
                                     path("ships.gpl") + "\n\n" + path("ships.png") + ":\n\n" +
                                     path("flags") + ":\n\n" + path("ships.gpl") + ":\n");
  r = make();
  EXPECT_EQ(r.out.find(kProgram), std::string::npos) << r.out;

  // Everything made an hour ago, then the palette saved again: only the palette is newer.
  const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.is_regular_file()) std::filesystem::last_write_time(e.path(), hourAgo);
  write("ships.gpl", std::string(kPalette) + "# saved again\n");
  r = make();
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find(kProgram), std::string::npos) << r.out;
}

}  // namespace
}  // namespace ky::test
