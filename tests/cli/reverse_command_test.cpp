// runReverse in this process, its standard streams redirected to files.
#include "cli/reverse_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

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
    const unsigned bit = 0x8000u >> y;
    std::snprintf(line, sizeof line, " dc.w\t$%X,%u,%u\r\n", bit, bit, bit);
    text += line;
  }
  return text;
}

// Standard stream fd goes to path until destroyed.
class Redirect {
 public:
  Redirect(int fd, const std::string& path, int flags) : fd_(fd), saved_(::dup(fd)) {
    std::fflush(nullptr);
    const int file = ::open(path.c_str(), flags, 0644);
    ::dup2(file, fd);
    ::close(file);
  }
  ~Redirect() {
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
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
    const int flags = O_WRONLY | O_CREAT | O_TRUNC;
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
  for (const auto& entry : fs::directory_iterator(dir_))  // no temporary left behind
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();

  // The same text on standard input, bitmap to standard output.
  options.text = "-";
  options.output.reset();
  EXPECT_EQ(run(options, &r.text), 1);
  EXPECT_EQ(err(), "ky-convert: entrée standard:" + r.message + "\n");
  EXPECT_EQ(out(), "");
}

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
  EXPECT_EQ(err(), "ky-convert: " + path("no/such") +
                       ": impossible d'y créer le fichier temporaire de ship.bmp (fichier ou "
                       "dossier introuvable); indiquez avec -o un dossier où écrire\n");
}

}  // namespace
}  // namespace ky
