#pragma once

#include <QColor>

class QWidget;

// The vertical steel-blue-to-white gradient behind the working windows.
namespace WindowBackground {
inline const QColor SteelBlue{0x46, 0x82, 0xB4};
void apply(QWidget *window);
}  // namespace WindowBackground
