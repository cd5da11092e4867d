// ky-convert against cat on 16×16 sheets: time and peak memory, run side by side.
//
//   cli_bench [--runs N] [--keep] [KY_CONVERT [ARGUMENT...]]
//   cli_bench --sheet EDGE SPRITES PATH
//
// Writes /tmp/ky-cli-bench-PID-{4,65536,262144}.bmp (and the text ky-convert makes of them), then,
// for each size, runs `cat picture`, `cat text`, `ky-convert --size 16 --masked ARGUMENT...
// picture` and the way back, `ky-convert --reverse text`, each also with `-j 1`, in turn, all to
// /dev/null, N rounds interleaved. Prints medians and checks the budgets:
//   ky-convert <= 1.5 × (cat picture + cat text) for 4 sprites, 2.5 × for 65,536, 2 × for
//   262,144; 4× the sprites <= 4.4× the time; peak memory <= picture + text + 64 MB;
//   --reverse <= 2 × the forward conversion, both on the default threads.
// Exits 1 when a budget is missed. With --sheet it only writes such a sheet of SPRITES sprites
// EDGE (16 or 32) pixels wide at PATH, for timing ky-convert by hand (bench/interleave.py).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr std::uint32_t kShades[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000, 0xFF00FF};
constexpr double kMiB = 1024.0 * 1024.0;

struct Run {
  double seconds = 0;
  double peakMiB = 0;
};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A column of sprites `edge` pixels wide, drawn as runs of the four shades and a background
// colour, the way a paint program leaves them.
void writeSheet(const std::string& path, int sprites, int edge = 16) {
  const auto width = static_cast<std::uint32_t>(edge);
  const std::uint32_t height = static_cast<std::uint32_t>(sprites) * width;
  const std::uint32_t stride = width * 3;
  std::vector<std::uint8_t> header;
  header.push_back('B');
  header.push_back('M');
  put32(header, 54 + stride * height);
  put32(header, 0);
  put32(header, 54);
  put32(header, 40);
  put32(header, width);
  put32(header, height);
  header.push_back(1);
  header.push_back(0);
  header.push_back(24);
  header.push_back(0);
  for (int i = 0; i < 6; ++i) put32(header, 0);

  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    std::exit(2);
  }
  std::fwrite(header.data(), 1, header.size(), file);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * 4096);
  std::uint32_t seed = 12345;
  std::uint32_t colour = kShades[4];
  int runLeft = 0;
  for (std::uint32_t y = 0; y < height; y += 4096) {
    const std::uint32_t n = std::min<std::uint32_t>(4096, height - y);
    std::uint8_t* p = rows.data();
    for (std::uint32_t i = 0; i < n * width; ++i) {
      if (runLeft == 0) {
        seed = seed * 1664525u + 1013904223u;
        colour = kShades[(seed >> 16) % 5];
        runLeft = 1 + static_cast<int>((seed >> 8) % 6);
      }
      --runLeft;
      *p++ = static_cast<std::uint8_t>(colour);
      *p++ = static_cast<std::uint8_t>(colour >> 8);
      *p++ = static_cast<std::uint8_t>(colour >> 16);
    }
    std::fwrite(rows.data(), 1, static_cast<std::size_t>(n) * stride, file);
  }
  if (std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

Run runToDevNull(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(2);
  }
  return {std::chrono::duration<double>(end - start).count(),
          static_cast<double>(usage.ru_maxrss) * 1024.0 / kMiB};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double fileMiB(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / kMiB : 0;
}

struct Figures {
  int sprites = 0;
  double pictureMiB = 0, textMiB = 0;
  double catPicture = 0, catText = 0, convert = 0, convertOne = 0, reverse = 0, reverseOne = 0;
  double peakMiB = 0, reversePeakMiB = 0;
};

Figures measure(const std::vector<std::string>& program, int sprites, int runs, bool keep) {
  // Per process: other runs of the bench may share /tmp.
  const std::string base =
      "/tmp/ky-cli-bench-" + std::to_string(::getpid()) + "-" + std::to_string(sprites);
  const std::string picture = base + ".bmp";
  const std::string text = base + ".s";
  writeSheet(picture, sprites);
  std::vector<std::string> convert = program;
  convert.insert(convert.begin() + 1, {"--size", "16", "--masked"});
  convert.push_back(picture);
  std::vector<std::string> toText = convert;
  toText.insert(toText.end(), {"-o", text});
  runToDevNull(toText);

  const std::vector<std::string> catPicture = {"cat", picture};
  const std::vector<std::string> catText = {"cat", text};
  std::vector<std::string> convertOne = convert;
  convertOne.insert(convertOne.end() - 1, {"-j", "1"});  // after any -j given
  const std::vector<std::string> reverse = {program.front(), "--reverse", text};
  const std::vector<std::string> reverseOne = {program.front(), "--reverse", "-j", "1", text};
  // One warm-up of each so that every file is in the page cache before timing.
  runToDevNull(catPicture);
  runToDevNull(catText);
  runToDevNull(convert);
  runToDevNull(reverse);

  std::vector<double> tPicture, tText, tConvert, tConvertOne, tReverse, tReverseOne, peak,
      reversePeak;
  for (int i = 0; i < runs; ++i) {
    tPicture.push_back(runToDevNull(catPicture).seconds);
    tText.push_back(runToDevNull(catText).seconds);
    const Run r = runToDevNull(convert);
    tConvert.push_back(r.seconds);
    peak.push_back(r.peakMiB);
    tConvertOne.push_back(runToDevNull(convertOne).seconds);
    const Run back = runToDevNull(reverse);
    tReverse.push_back(back.seconds);
    reversePeak.push_back(back.peakMiB);
    tReverseOne.push_back(runToDevNull(reverseOne).seconds);
  }

  Figures f;
  f.sprites = sprites;
  f.pictureMiB = fileMiB(picture);
  f.textMiB = fileMiB(text);
  f.catPicture = median(tPicture);
  f.catText = median(tText);
  f.convert = median(tConvert);
  f.convertOne = median(tConvertOne);
  f.reverse = median(tReverse);
  f.reverseOne = median(tReverseOne);
  f.peakMiB = *std::max_element(peak.begin(), peak.end());
  f.reversePeakMiB = *std::max_element(reversePeak.begin(), reversePeak.end());
  if (!keep) {
    std::remove(picture.c_str());
    std::remove(text.c_str());
  }
  return f;
}

bool check(const char* what, double value, double limit, const char* unit) {
  const bool ok = value <= limit;
  std::printf("  %-44s %8.2f %-3s (limit %.2f) %s\n", what, value, unit, limit, ok ? "ok" : "OVER");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> program = {KY_CONVERT_PATH};
  int runs = 7;
  bool keep = false;
  if (argc == 5 && std::strcmp(argv[1], "--sheet") == 0) {
    writeSheet(argv[4], std::max(1, std::atoi(argv[3])), std::atoi(argv[2]) == 32 ? 32 : 16);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--keep") == 0) {
      keep = true;
    } else {
      program.assign(argv + i, argv + argc);
      break;
    }
  }

  struct Budget {
    int sprites;
    double ratio;  // ky-convert / (cat picture + cat text)
  };
  bool ok = true;
  std::vector<Figures> all;
  for (const Budget budget : {Budget{4, 1.5}, Budget{65536, 2.5}, Budget{4 * 65536, 2.0}}) {
    const Figures f = measure(program, budget.sprites, runs, keep);
    all.push_back(f);
    std::printf("%d sprites: picture %.1f MiB, text %.1f MiB, medians of %d runs\n", f.sprites,
                f.pictureMiB, f.textMiB, runs);
    std::printf("  cat picture %.4f s, cat text %.4f s, ky-convert %.4f s, peak %.1f MiB\n",
                f.catPicture, f.catText, f.convert, f.peakMiB);
    std::printf("  ky-convert --reverse %.4f s, peak %.1f MiB\n", f.reverse, f.reversePeakMiB);
    std::printf("  -j 1: ky-convert %.4f s, ky-convert --reverse %.4f s (%.2f x)\n", f.convertOne,
                f.reverseOne, f.reverseOne / f.convertOne);
    ok &= check("ky-convert / (cat picture + cat text)", f.convert / (f.catPicture + f.catText),
                budget.ratio, "x");
    ok &= check("peak memory", f.peakMiB, f.pictureMiB + f.textMiB + 64.0, "MiB");
    ok &= check("--reverse / forward", f.reverse / f.convert, 2.0, "x");
  }
  ok &= check("time for 4x the sprites / time for 1x", all[2].convert / all[1].convert, 4.4, "x");
  return ok ? 0 : 1;
}
