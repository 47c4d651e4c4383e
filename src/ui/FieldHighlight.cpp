#include "ui/FieldHighlight.h"

#include <QLineEdit>

namespace FieldHighlight {
void apply(QLineEdit *field)
{
    // The :focus state switches the fill as the focus comes and goes.
    field->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; border: 1px solid %2; padding: 0 3px; }"
                                        "QLineEdit:focus { background-color: %3; }")
                             .arg(Palette::css(Fill), Palette::css(Border), Palette::css(FocusFill)));
}
}  // namespace FieldHighlight
