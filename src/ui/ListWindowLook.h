#pragma once

#include <QString>

class QPushButton;
class QWidget;

// The look the search and for-sale windows share: white panels and buttons
// with the design's icons.
namespace ListWindowLook {
// A white rounded panel for the window's controls.
void applyPanel(QWidget *panel);
QPushButton *button(const char *objectName, const QString &text, const char *icon, QWidget *parent);
}  // namespace ListWindowLook
