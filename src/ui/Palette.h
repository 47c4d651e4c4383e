#pragma once

#include <QRgb>
#include <QString>

// The colours of the look, each written once. Painting code takes them as
// they are; style sheets name them as "@Name" and go through styleSheet().
namespace Palette {
inline constexpr QRgb DarkSlate = 0xFF1F3B57;
inline constexpr QRgb Crimson = 0xFFDC143C;
inline constexpr QRgb SteelBlue = 0xFF4682B4;
inline constexpr QRgb SkyBlue = 0xFF87CEEB;
inline constexpr QRgb AliceBlue = 0xFFF0F8FF;
inline constexpr QRgb Yellow = 0xFFFFFF00;
inline constexpr QRgb DeepBlue = 0xFF1B4A75;
inline constexpr QRgb MidBlue = 0xFF2F6EA5;
inline constexpr QRgb PaleBlue = 0xFF9FC3E3;
inline constexpr QRgb IceBlue = 0xFFDBE8F4;
inline constexpr QRgb LineBlue = 0xFFB8CDE0;
// The states of the push buttons and picture buttons.
inline constexpr QRgb ButtonShade = 0xFFDCE9F5;
inline constexpr QRgb HoverFill = 0xFFE3F0FB;
inline constexpr QRgb PressedFill = 0xFFB0D4F1;
inline constexpr QRgb MutedText = 0xFF8A9AA9;
inline constexpr QRgb MutedFill = 0xFFEEF2F5;
inline constexpr QRgb MutedBorder = 0xFFC9D6E0;

// The colour as a style sheet writes it, "#rrggbb".
QString css(QRgb colour);
// `sheet` with every "@Name" of a colour above written as css().
QString styleSheet(const char *sheet);
}  // namespace Palette
