#include "window/frame_style.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QRegion>
#include <QStyleOptionGroupBox>

namespace ky {
namespace {

constexpr int kCaptionLeft = 6;
constexpr int kCaptionGap = 2;  // on each side of the caption, where the line stops

}  // namespace

FrameParts frameParts(const QRect& rect, const QFontMetrics& metrics, const QString& caption) {
  FrameParts parts;
  const QString shown = QString(caption).remove(QLatin1Char('&'));
  parts.caption = QRect(rect.left() + kCaptionLeft, rect.top(),
                        metrics.horizontalAdvance(shown) + 1, metrics.height());
  parts.border = rect.adjusted(0, (metrics.height() - 1) / 2, 0, 0);
  return parts;
}

FrameParts frameParts(const QGroupBox& frame) {
  return frameParts(frame.rect(), frame.fontMetrics(), frame.title());
}

void FrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || box == nullptr) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const FrameParts parts = frameParts(box->rect, box->fontMetrics, box->text);
  painter->save();
  QRegion around(box->rect);
  if (!box->text.isEmpty()) around -= parts.caption.adjusted(-kCaptionGap, 0, kCaptionGap, 0);
  painter->setClipRegion(around);
  painter->setPen(box->palette.color(QPalette::Dark));
  painter->drawRect(parts.border.adjusted(0, 0, -2, -2));
  painter->setPen(box->palette.color(QPalette::Light));
  painter->drawRect(parts.border.adjusted(1, 1, -1, -1));
  painter->restore();
  drawItemText(painter, parts.caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
               box->palette, (box->state & State_Enabled) != 0, box->text, QPalette::WindowText);
}

}  // namespace ky
