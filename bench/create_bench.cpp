// "Créer" on a 20,000-sprite 16×16 sheet in the real window (offscreen), against the time the
// output box alone takes to receive the same text. Interleaved rounds, medians.
//
//   create_bench [--runs N] [--sprites N]
//
// Prints the split (load, conversion, progress, text box) and exits 1 when Create takes more than
// 1.2 × the text box alone.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/sprite_sheet.h"
#include "window/main_window.h"
#include "window/output_box.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A 24-bit bitmap, 16 wide: runs of the four shades on a background that reads as transparent.
QByteArray sheet(int sprites) {
  const int height = sprites * 16;
  const int stride = 16 * 3;
  QByteArray bmp(54 + stride * height, '\0');
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 16);
  put32(22, static_cast<std::uint32_t>(height));
  bmp[26] = 1;
  bmp[28] = 24;
  const std::uint32_t colours[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000, 0xFF00FF};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t c = colours[static_cast<unsigned>((x / 3 + y) % 5)];
      char* p = bmp.data() + 54 + y * stride + x * 3;
      p[0] = static_cast<char>(c >> 16);  // blue
      p[1] = static_cast<char>(c >> 8);
      p[2] = static_cast<char>(c);
    }
  return bmp;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int runs = 5;
  int sprites = 20000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--sprites") == 0) sprites = std::max(1, std::atoi(argv[i + 1]));
  }

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sheet.bmp"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    file.write(sheet(sprites));
  }

  std::vector<double> load, convertQuiet, convertProgress, textBox, create;
  for (int round = 0; round < runs; ++round) {
    ky::Form1 form;
    form.Option6->click();
    form.Option5->click();  // masked
    form.show();

    auto t = Clock::now();
    form.openFile(path);
    load.push_back(since(t));

    // The conversion alone, then with the window's observer (progress bar and scroll bar).
    const ky::ConvertSettings settings = ky::readSettings(form);
    const int count = ky::countSprites(form.sheetPicture(), settings.size);
    ky::ConversionObserver quiet;
    t = Clock::now();
    std::string text = ky::convertSheet(form.sheetPicture(), count, settings, quiet);
    convertQuiet.push_back(since(t));

    // The output box alone taking the same text, in a fresh window.
    {
      ky::Form1 other;
      other.show();
      t = Clock::now();
      other.text2->setOutputText(QString::fromStdString(text));
      textBox.push_back(since(t));
    }
    text = std::string();

    double converting = 0;
    form.setConverter([&](const ky::PixelSource& source, int n, const ky::ConvertSettings& s,
                          ky::ConversionObserver& observer) {
      const auto start = Clock::now();
      std::string out = ky::convertSheet(source, n, s, observer);
      converting = since(start);
      return out;
    });
    t = Clock::now();
    form.Command2->click();
    create.push_back(since(t));
    convertProgress.push_back(converting);
  }

  const double createMs = median(create), boxMs = median(textBox);
  const double quietMs = median(convertQuiet), observedMs = median(convertProgress);
  std::printf("Create of %d 16x16 masked sprites, %d rounds, medians (ms)\n", sprites, runs);
  std::printf("  load (Ouvrir)            %8.1f\n", median(load));
  std::printf("  conversion, no observer  %8.1f\n", quietMs);
  std::printf(
      "  progress and preview     %8.1f  (conversion with the window's observer - without)\n",
      observedMs - quietMs);
  std::printf("  text box alone           %8.1f\n", boxMs);
  std::printf("  Create                   %8.1f\n", createMs);
  std::printf("  Create / text box        %8.2f  (budget 1.20)\n", createMs / boxMs);
  return createMs <= 1.2 * boxMs ? 0 : 1;
}
