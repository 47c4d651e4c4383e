#pragma once

#include "ui/Palette.h"

#include <QRgb>

class QLineEdit;

// The look of every text field: alice blue with a sky blue border, yellow
// while the field has the focus.
namespace FieldHighlight {
inline constexpr QRgb Fill = Palette::AliceBlue;
inline constexpr QRgb FocusFill = Palette::Yellow;
inline constexpr QRgb Border = Palette::SkyBlue;

void apply(QLineEdit *field);
}  // namespace FieldHighlight
