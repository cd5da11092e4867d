#include "window/output_box.h"

#include <QTextCursor>
#include <QTextDocument>

#include <chrono>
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

namespace {

// Characters a piece of a long text holds, whole lines (some 8 ms of work); and the time between
// two paints, well under the 100 ms a window may go unpainted.
constexpr qsizetype kPieceChars = qsizetype{1} << 18;
constexpr auto kPaintEvery = std::chrono::milliseconds(40);

// Where the piece from `from` ends: after the line end that follows kPieceChars characters, or
// at the end; a CR LF is never cut in two.
qsizetype pieceEnd(const QString& text, qsizetype from) {
  if (text.size() - from <= kPieceChars) return text.size();
  const qsizetype newline = text.indexOf(u'\n', from + kPieceChars);
  return newline < 0 ? text.size() : newline + 1;
}

}  // namespace

void OutputBox::fill(const QString& text) {
  qsizetype end = pieceEnd(text, 0);
  setPlainText(end == text.size() ? text : text.first(end));
  if (end == text.size()) return;
  // The rest after it, the window painted between pieces: laid out in one go, 65,536 sprites'
  // text held it unpainted for 2.6 s. A paint takes no input, so nothing can change meanwhile.
  document()->setUndoRedoEnabled(false);
  QTextCursor at(document());
  at.movePosition(QTextCursor::End);
  window()->repaint();
  auto painted = std::chrono::steady_clock::now();
  while (end < text.size()) {
    const qsizetype from = end;
    end = pieceEnd(text, from);
    at.insertText(text.sliced(from, end - from));
    if (std::chrono::steady_clock::now() - painted >= kPaintEvery) {
      window()->repaint();
      painted = std::chrono::steady_clock::now();
    }
  }
  // As setPlainText leaves a document: no history, not modified.
  document()->setUndoRedoEnabled(true);
  document()->setModified(false);
}

void OutputBox::setOutputText(const QString& text, Lines lines) {
  setLineWrapMode(lines == Lines::Wrapped ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  text_ = text;
  settingText_ = true;
  outOfMemory_ = false;
  try {
    fill(text);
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
