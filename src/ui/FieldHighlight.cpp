#include "ui/FieldHighlight.h"

#include <QColor>
#include <QLineEdit>

namespace FieldHighlight {
namespace {
QString css(QRgb rgb)
{
    return QColor::fromRgba(rgb).name(QColor::HexRgb);
}
}  // namespace

void apply(QLineEdit *field)
{
    // The :focus state switches the fill as the focus comes and goes.
    field->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; border: 1px solid %2; padding: 0 3px; }"
                                        "QLineEdit:focus { background-color: %3; }")
                             .arg(css(Fill), css(Border), css(FocusFill)));
}
}  // namespace FieldHighlight
