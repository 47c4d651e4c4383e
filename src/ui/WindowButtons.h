#pragma once

#include <QSize>

class QWidget;

// The title-bar buttons a window offers. Some window managers draw buttons
// whatever a window asks for, so a window given none should still answer the
// title bar's close in a way the user expects.
namespace WindowButtons {
// A window of one size with a title bar and no buttons: it is left through
// its own commands only, and can be neither maximised nor minimised.
void fixedWithoutButtons(QWidget *window, const QSize &size);
}  // namespace WindowButtons
