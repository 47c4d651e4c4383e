#pragma once

class QWidget;

// The vertical steel-blue-to-white gradient behind the working windows.
namespace WindowBackground {
void apply(QWidget *window);
}  // namespace WindowBackground
