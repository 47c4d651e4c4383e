#include "WindowBackground.h"

#include <QLinearGradient>
#include <QPalette>
#include <QWidget>

namespace WindowBackground {

void apply(QWidget *window)
{
    // Relative to the window, so it stretches with a maximised window.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, SteelBlue);
    gradient.setColorAt(1, Qt::white);
    QPalette palette = window->palette();
    palette.setBrush(QPalette::Window, gradient);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

}  // namespace WindowBackground
