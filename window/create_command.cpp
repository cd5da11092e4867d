#include "window/create_command.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QPixmap>

#include <new>
#include <stdexcept>

#include "engine/sprite_sheet.h"
#include "window/announcer.h"
#include "window/form_controls.h"
#include "window/name_list.h"
#include "window/output_box.h"
#include "window/progress_observer.h"
#include "window/sheet_view.h"

namespace ky {
namespace {

// The mode's icon as the cursor over the whole window, for as long as the command runs, whichever
// way it ends.
class BusyCursor {
 public:
  explicit BusyCursor(const QString& iconPath) {
    QApplication::setOverrideCursor(QCursor(QPixmap(iconPath)));
  }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

std::string utf8(const QLineEdit& box) {
  return box.text().toStdString();
}

}  // namespace

ConvertSettings readSettings(const FormControls& form) {
  ConvertSettings settings;
  settings.size = form.spriteSize();
  settings.format = form.secondLayout() ? TargetFormat::Genlib : TargetFormat::Graphlib;
  settings.masked = form.secondLayout();
  settings.sizeLines = form.Check1->isChecked();
  settings.naming = form.naming();
  settings.generalName = utf8(*form.Text5);
  settings.comment = utf8(*form.Text4);
  const int entries = form.Combo1->count();
  settings.spriteNames.reserve(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i)
    settings.spriteNames.push_back(form.Combo1->entry(i).toStdString());
  return settings;
}

QString createStatusText(SpriteSize size, int count, bool secondFormat) {
  const bool large = size == SpriteSize::Large;
  QString layout;
  if (large)
    layout =
        secondFormat ? QStringLiteral("format Genlib...") : QStringLiteral("format Graphlib...");
  else
    layout =
        secondFormat ? QStringLiteral("masqu\u00E9s...") : QStringLiteral("non masqu\u00E9s...");
  return QStringLiteral("Cr\u00E9ation de %1 sprites %2\r\n%3")
      .arg(count)
      .arg(large ? QStringLiteral("32*32") : QStringLiteral("16*16"), layout);
}

QString createdText(int count) {
  // French counts 0 and 1 in the singular.
  return count > 1 ? QStringLiteral("%1 sprites cr\u00E9\u00E9s").arg(count)
                   : QStringLiteral("%1 sprite cr\u00E9\u00E9").arg(count);
}

QString runCreate(FormControls& form, const QString& iconPath, const Converter& convert,
                  const std::function<void(int)>& followSprite) {
  const BusyCursor busy(iconPath);
  if (form.Text1->text().isEmpty() || form.Picture1->picture().isNull()) {
    form.text2->setOutputText(QString::fromUtf8(kNoFileText));
    return QString::fromUtf8(kNoFileText);
  }
  const ConvertSettings settings = readSettings(form);
  const Picture& picture = form.Picture1->picture();
  const int count = countSprites(picture, settings.size);
  const int s = edge(settings.size);
  ProgressObserver progress(*form.ProgressBar1, followSprite, count,
                            static_cast<std::uint64_t>(s * s));
  form.text2->setOutputText(createStatusText(settings.size, count, form.secondLayout()));
  QApplication::processEvents();

  // No input is processed from here on, so the settings cannot change under the conversion.
  try {
    const std::string text = convert(picture, count, settings, progress);
    progress.finish();
    form.text2->setOutputText(QString::fromStdString(text));
    return createdText(count);
  } catch (const std::bad_alloc&) {
    form.text2->showMemoryText();
  } catch (const std::length_error&) {
    form.text2->showMemoryText();
  }
  return spokenLine(QString::fromUtf8(kMemoryText));
}

}  // namespace ky
