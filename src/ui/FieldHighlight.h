#pragma once

#include <QRgb>

class QLineEdit;

// The look of every text field: alice blue with a sky blue border, yellow
// while the field has the focus.
namespace FieldHighlight {
inline constexpr QRgb Fill = 0xFFF0F8FF;
inline constexpr QRgb FocusFill = 0xFFFFFF00;
inline constexpr QRgb Border = 0xFF87CEEB;

void apply(QLineEdit *field);
}  // namespace FieldHighlight
