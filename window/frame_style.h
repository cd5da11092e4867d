#pragma once

#include <QProxyStyle>
#include <QRect>

class QFontMetrics;
class QGroupBox;
class QString;

namespace ky {

// Where a frame's parts are drawn, in the frame's own coordinates. The etched border's top line
// runs through the middle of the caption, as on the form the controls were placed for: drawn
// below the caption, as the platform style does, it would cross the controls placed near the
// frame's top and bottom.
struct FrameParts {
  QRect border;   // the outer edge of the two-pixel etched line
  QRect caption;  // the caption's text, in the gap the line leaves for it
  QRect inside() const { return border.adjusted(2, 2, -2, -2); }
};

FrameParts frameParts(const QRect& rect, const QFontMetrics& metrics, const QString& caption);
FrameParts frameParts(const QGroupBox& frame);

// The platform style, with frames drawn as frameParts places them.
class FrameStyle final : public QProxyStyle {
  Q_OBJECT

 public:
  using QProxyStyle::QProxyStyle;

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
};

}  // namespace ky
