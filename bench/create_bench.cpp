// "Créer" on a 20,000-sprite 16×16 sheet in the real window (offscreen), against the time a bare
// QPlainTextEdit (the output box's own, without Ky's filling) takes to receive the same text.
// Interleaved rounds, medians.
//
//   create_bench [--runs N] [--sprites N]
//
// Prints the split (load, conversion, progress, text box) and the longest time the window went
// unpainted during Create, and exits 1 when Create takes more than 1.2 × the text box alone or
// leaves the window unpainted for more than 100 ms.
#include <QApplication>
#include <QEvent>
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

// The times the window's widgets are painted, while on.
class PaintClock final : public QObject {
 public:
  bool on = false;
  std::vector<Clock::time_point> paints;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (on && event->type() == QEvent::Paint) paints.push_back(Clock::now());
    return QObject::eventFilter(watched, event);
  }
};

// The longest stretch from start to end without a paint.
double longestUnpainted(Clock::time_point start, Clock::time_point end,
                        const std::vector<Clock::time_point>& paints) {
  double longest = 0;
  Clock::time_point last = start;
  for (const Clock::time_point p : paints) {
    longest = std::max(longest, std::chrono::duration<double, std::milli>(p - last).count());
    last = p;
  }
  return std::max(longest, std::chrono::duration<double, std::milli>(end - last).count());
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

  std::vector<double> load, convertQuiet, convertProgress, textBox, create, unpainted;
  PaintClock clock;
  app.installEventFilter(&clock);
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

    // A bare QPlainTextEdit taking the same text in one go: the output box of a fresh window,
    // its base class's setPlainText.
    {
      ky::Form1 other;
      other.show();
      t = Clock::now();
      other.text2->QPlainTextEdit::setPlainText(QString::fromStdString(text));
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
    clock.paints.clear();
    clock.on = true;
    t = Clock::now();
    form.Command2->click();
    const Clock::time_point done = Clock::now();
    clock.on = false;
    create.push_back(since(t));
    unpainted.push_back(longestUnpainted(t, done, clock.paints));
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
  std::printf("  bare QPlainTextEdit      %8.1f\n", boxMs);
  std::printf("  Create                   %8.1f\n", createMs);
  std::printf("  Create / QPlainTextEdit  %8.2f  (budget 1.20)\n", createMs / boxMs);
  const double unpaintedMs = *std::max_element(unpainted.begin(), unpainted.end());
  std::printf("  longest unpainted        %8.1f  (budget 100, the worst round)\n", unpaintedMs);
  return createMs <= 1.2 * boxMs && unpaintedMs <= 100 ? 0 : 1;
}
