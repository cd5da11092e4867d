#include "output_box.h"

namespace ky {

OutputBox::OutputBox(QWidget* parent) : QPlainTextEdit(parent) {
  // A data line is wider than the box; wrapped, it would read as two lines.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab leaves the box, as everywhere in the window: a TAB typed here would change the text
  // that "Copier" hands out.
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!settingText_) userEdited_ = true;
  });
}

void OutputBox::setOutputText(const QString& text) {
  text_ = text;
  settingText_ = true;
  setPlainText(text);
  settingText_ = false;
  userEdited_ = false;
}

QString OutputBox::outputText() const {
  return userEdited_ ? withCrLf(document()->toRawText()) : text_;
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
