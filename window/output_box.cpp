#include "window/output_box.h"

#include <new>
#include <stdexcept>

namespace ky {

OutputBox::OutputBox(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab leaves the box, as everywhere in the window: a TAB typed here would change the text
  // that "Copier" hands out.
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!settingText_) userEdited_ = true;
  });
}

void OutputBox::setOutputText(const QString& text, Lines lines) {
  setLineWrapMode(lines == Lines::Wrapped ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  text_ = text;
  settingText_ = true;
  outOfMemory_ = false;
  try {
    setPlainText(text);
  } catch (...) {
    settingText_ = false;
    throw;
  }
  settingText_ = false;
  userEdited_ = false;
  if (outOfMemory_) throw std::bad_alloc();
}

QString OutputBox::outputText() const {
  return userEdited_ ? withCrLf(document()->toRawText()) : text_;
}

template <typename Handle>
bool OutputBox::guarded(Handle handle) {
  try {
    return handle();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Inside setOutputText the caller hears of it; otherwise the text gives way to the message.
  if (settingText_) {
    outOfMemory_ = true;
  } else {
    showMemoryText();
  }
  return true;
}

void OutputBox::showMemoryText() {
  try {
    clear();  // the huge document goes first, so that the message has room
    setOutputText(QString::fromUtf8(kMemoryText));
  } catch (const std::bad_alloc&) {
    // Not even that: the box stays empty.
  }
}

bool OutputBox::event(QEvent* e) {
  return guarded([&] { return QPlainTextEdit::event(e); });
}

bool OutputBox::viewportEvent(QEvent* e) {
  return guarded([&] { return QPlainTextEdit::viewportEvent(e); });
}

void OutputBox::scrollContentsBy(int dx, int dy) {
  guarded([&] {
    QPlainTextEdit::scrollContentsBy(dx, dy);
    return true;
  });
}

QString withCrLf(const QString& rawDocumentText) {
  QString out;
  out.reserve(rawDocumentText.size() + rawDocumentText.size() / 16);
  for (const QChar c : rawDocumentText) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n') {
      out += u"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace ky
