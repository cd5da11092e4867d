#include "window/option_style.h"

namespace ky {

int OptionStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
  if (metric == PM_RadioButtonLabelSpacing || metric == PM_CheckBoxLabelSpacing) return 3;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace ky
