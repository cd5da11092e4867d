// runReverse in this process, its standard streams redirected to files.
#include "cli/reverse_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <tuple>

#include "picture/formats/bmp_decoder.h"
#include "tests/cli/scratch_folder.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// One 16×16 masked sprite, hand-written: pixel y of row y black, the rest transparent.
std::string maskedSprite() {
  std::string text = "ship:\r\n";
  for (int y = 0; y < 16; ++y) {
    char line[64];
    // The high bit is the leftmost pixel, so the one set bit moves right by a pixel per row: $8000
    // for row 0, $1 for row 15. It is the same in all three words, and expectSprite expects black
    // there and the transparent colour elsewhere.
    const unsigned bit = 0x8000u >> y;
    std::snprintf(line, sizeof line, " dc.w\t$%X,%u,%u\r\n", bit, bit, bit);
    text += line;
  }
  return text;
}

// Standard stream fd goes to path until destroyed.
class Redirect {
 public:
  // The original stream is duplicated into saved_ before dup2 replaces it; the other way round
  // there would be nothing to go back to. Mode 0644 counts only when flags hold O_CREAT.
  Redirect(int fd, const std::string& path, int flags) : fd_(fd), saved_(::dup(fd)) {
    // Text still buffered by stdio belongs to the old target, so it is pushed out before the
    // descriptor changes under it.
    std::fflush(nullptr);
    const int file = ::open(path.c_str(), flags, 0644);
    ::dup2(file, fd);
    ::close(file);
  }
  ~Redirect() {
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  // A copy would restore the stream early and close saved_ a second time.
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int fd_;
  int saved_;
};

class RunReverse : public test::ScratchFolder {
 protected:
  // Runs with standard output and error into files; standard input from `input` when given.
  int run(const ReverseOptions& options, const std::string* input = nullptr) {
    // O_TRUNC empties both files at each run, so out() and err() show the last run only when a
    // test runs twice.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC;
    // These objects restore the streams in reverse order when run returns, so what gtest prints
    // about the assertions that follow goes to the real streams again.
    const Redirect out(STDOUT_FILENO, path("stdout"), flags);
    const Redirect err(STDERR_FILENO, path("stderr"), flags);
    if (input == nullptr) return runReverse(options);
    const Redirect in(STDIN_FILENO, write("stdin", *input), O_RDONLY);
    return runReverse(options);
  }
  std::string out() const { return read(path("stdout")); }
  std::string err() const { return read(path("stderr")); }
};

void expectSprite(const std::string& bitmap) {
  const Picture picture =
      decodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(bitmap.data()), bitmap.size()));
  ASSERT_EQ(picture.width(), 16);
  ASSERT_EQ(picture.height(), 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(picture.point(x, y), x == y ? kBlack : 0xFF00FF) << x << "," << y;
}

TEST_F(RunReverse, TextFileToOutputFile) {
  ReverseOptions options;
  options.text = write("ship.s", maskedSprite());
  options.output = path("ship.bmp");
  EXPECT_EQ(run(options), 0);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(out(), "");
  expectSprite(read(path("ship.bmp")));
}

TEST_F(RunReverse, StandardInputToStandardOutput) {
  ReverseOptions options;
  options.text = "-";
  options.layout.masked = true;
  const std::string input = maskedSprite();
  EXPECT_EQ(run(options, &input), 0);
  EXPECT_EQ(err(), "");
  expectSprite(out());
}

struct Refusal {
  const char* name;
  std::string text;
  LayoutOptions layout;
  std::string message;  // after "ky-convert: FILE:"
};

class RunReverseRefusal : public RunReverse, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RunReverseRefusal, OneLineNamingFileAndLineNothingWritten) {
  const Refusal& r = GetParam();
  ReverseOptions options;
  options.text = write("ship.s", r.text);
  options.output = write("ship.bmp", "old");
  options.layout = r.layout;
  EXPECT_EQ(run(options), 1);
  EXPECT_EQ(err(), "ky-convert: " + options.text + ":" + r.message + "\n");
  EXPECT_EQ(read(*options.output), "old");
  EXPECT_EQ(out(), "");
  // The directory iterator itself skips "." and "..", so a name starting with a dot can only be a
  // file left in the folder.
  for (const auto& entry : fs::directory_iterator(dir_))  // no temporary left behind
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();

  // The same text on standard input, bitmap to standard output.
  options.text = "-";
  options.output.reset();
  EXPECT_EQ(run(options, &r.text), 1);
  EXPECT_EQ(err(), "ky-convert: entrée standard:" + r.message + "\n");
  EXPECT_EQ(out(), "");
}

// Line numbers in the messages count from 1 and include the label line, hence 3 for the second
// dc.w line of Illegible. Three words on a line are read as 16×16 masked, which the Large size in
// ContradictsOptions denies.
INSTANTIATE_TEST_SUITE_P(
    Texts, RunReverseRefusal,
    ::testing::Values(Refusal{"Illegible",
                              "ship:\n dc.w 1,2,3\n dc.w 1,2,%3\n",
                              {},
                              "3: valeur illisible « %3 »"},
                      Refusal{"ContradictsOptions",
                              " dc.w 1,2,3\n",
                              {SpriteSize::Large, std::nullopt, std::nullopt},
                              "1: ligne au format 16×16 masqué, mais 32×32 demandé"},
                      Refusal{"Empty", "", {}, "1: texte vide"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RunReverse, MissingTextNamesTheFile) {
  ReverseOptions options;
  options.text = path("absent.s");
  options.output = path("ship.bmp");
  EXPECT_EQ(run(options), 1);
  EXPECT_EQ(err(), "ky-convert: " + options.text + ": fichier ou dossier introuvable\n");
  EXPECT_FALSE(fs::exists(path("ship.bmp")));
}

TEST_F(RunReverse, UnwritableOutputNamesTheFolder) {
  ReverseOptions options;
  options.text = write("ship.s", maskedSprite());
  options.output = path("no/such/ship.bmp");
  EXPECT_EQ(run(options), 1);
  EXPECT_EQ(err(), "ky-convert: impossible d'écrire ship.bmp dans " + path("no/such") +
                       " (fichier ou dossier introuvable); indiquez avec -o un dossier où vous "
                       "pouvez écrire\n");
}

// ---- a text that changes while it is read ------------------------------------------------------

// Many sprites, so that eight threads share the read: sprite n has pixel (n + y) % 16 of row y.
std::string manySprites(int count, int shift) {
  std::string text;
  for (int n = 0; n < count; ++n) {
    text += "s" + std::to_string(n + 1) + ":\n";
    for (int y = 0; y < 16; ++y) {
      char line[64];
      // Over 16 rows each bit position comes up once whatever n and shift are, so the rows of a
      // sprite always take 314 bytes in all. Another shift thus changes the pixels but not the
      // length of the text.
      const unsigned bit = 0x8000u >> ((n + y + shift) % 16);
      std::snprintf(line, sizeof line, " dc.w\t$%04X,%u,%u\n", bit, bit, bit);
      text += line;
    }
  }
  return text;
}

struct ChangeCase {
  const char* name;
  // What happens to the file once it is open and mapped, before a byte of it is read.
  void (*change)(const std::string& path, const std::string& text);
};

// gtest finds this overload by argument-dependent lookup and prints the case's name rather than
// the raw bytes of its pointers.
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class TextChangedWhileRead : public RunReverse,
                             public ::testing::WithParamInterface<std::tuple<ChangeCase, int>> {};

TEST_P(TextChangedWhileRead, RefusedAndNothingWritten) {
  const auto& [change, jobs] = GetParam();
  const std::string text = manySprites(3000, 0);
  ReverseOptions options;
  options.text = write("ship.s", text);
  options.output = path("ship.bmp");
  options.jobs = jobs;
  // readFile and reverseInput are called one by one, instead of through run, to leave a gap where
  // the file can change after it is opened.
  const InputBytes input = InputBytes::readFile(options.text);
  change.change(options.text, text);
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  int status = 0;
  {
    const Redirect err(STDERR_FILENO, path("stderr"), flags);
    status = reverseInput(input, options.text, options);
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err(),
            "ky-convert: " + options.text +
                ": le fichier a changé pendant la lecture; relancez une fois son écriture finie\n");
  // Only standard error was redirected, so the folder holds no "stdout"; a ship.bmp or a temporary
  // file would show up as an extra entry.
  EXPECT_EQ(entries(), (std::set<std::string>{"ship.s", "stderr"}));
}

void cutTo(const std::string& path, std::size_t size) {
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

// Past a step of the file system's clock, so that a change is given a time of its own.
void afterClockStep() {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// CutMidLine ends inside a dc.w row of sprite 1502, while CutToASpriteBoundary keeps exactly
// sprites 1 to 1500, which read as a complete text: there the remaining contents alone give no
// sign of the cut.
const ChangeCase kChanges[] = {
    {"CutMidLine", [](const std::string& p, const std::string& t) { cutTo(p, t.size() / 2 + 7); }},
    {"CutToASpriteBoundary",
     [](const std::string& p, const std::string& t) { cutTo(p, t.find("s1501:")); }},
    {"RewrittenInPlace",
     [](const std::string& p, const std::string&) {
       afterClockStep();
       // 1500 sprites with another shift are exactly as long as the first 1500 of the old text, so
       // the file keeps its size, its labels and legible rows. Besides the pixels it is the
       // modification time that differs, hence the wait before the write.
       const std::string other = manySprites(1500, 5);
       // Opening for both reading and writing keeps the existing contents; writing alone would
       // truncate the file first. The stream closes, and so flushes, when the lambda returns.
       std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
       f.write(other.data(), static_cast<std::streamsize>(other.size()));
     }},
};

// Three changes by two thread counts give six tests, named like CutMidLine_j8.
INSTANTIATE_TEST_SUITE_P(Changes, TextChangedWhileRead,
                         ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::Values(1, 8)),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) + "_j" +
                                  std::to_string(std::get<1>(param.param));
                         });

// The same check leaves a text that did not change alone, on any number of threads.
TEST_F(RunReverse, UnchangedTextIsReadOnEveryThreadCount) {
  const std::string text = manySprites(3000, 0);
  ReverseOptions options;
  options.text = write("ship.s", text);
  for (const int jobs : {1, 8}) {
    options.output = path("ship" + std::to_string(jobs) + ".bmp");
    options.jobs = jobs;
    EXPECT_EQ(run(options), 0) << err();
  }
  EXPECT_EQ(read(path("ship1.bmp")), read(path("ship8.bmp")));
}

}  // namespace
}  // namespace ky
