#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace ky {

// What the output box shows when the memory runs out placing a text in it, then or later.
inline constexpr const char* kMemoryText =
    "M\u00E9moire insuffisante.\r\nR\u00E9essayez avec moins de sprites.";

// The output box. QPlainTextEdit turns CR LF into paragraph breaks, so the text as it was put in
// is kept beside the document and handed back unchanged until the user edits the box; after an
// edit the document's own text is returned, with CR LF line ends.
//
// A huge text is laid out piece by piece as it comes into view: on a resize, a paint, a scroll,
// long after it was put in. Should the memory run out there, the box shows kMemoryText instead
// of letting std::bad_alloc through Qt's event loop, which would end the program. A long text goes
// in piece by piece, the window painted in between.
class OutputBox final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit OutputBox(QWidget* parent = nullptr);

  // A source's data lines are kept whole, as wrapped they would read as two lines; a report's
  // sentences wrap at the box's edge.
  enum class Lines { Kept, Wrapped };
  // Throws std::bad_alloc when the memory runs out placing the text; the box then holds an
  // unfinished document until another text is put in.
  void setOutputText(const QString& text, Lines lines = Lines::Kept);
  QString outputText() const;
  bool isUserEdited() const { return userEdited_; }
  // Puts kMemoryText in, the old document dropped first; left empty should even that not fit.
  void showMemoryText();

 protected:
  bool event(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  template <typename Handle>
  bool guarded(Handle handle);
  void fill(const QString& text);

  QString text_;
  bool userEdited_ = false;
  bool settingText_ = false;
  bool outOfMemory_ = false;  // while setting a text: some event ran out of memory
};

// The document's text with every paragraph or line break written as CR LF.
QString withCrLf(const QString& rawDocumentText);

}  // namespace ky
