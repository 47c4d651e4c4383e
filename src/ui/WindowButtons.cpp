/*
 * Sets a window's flags and fixed size; changing flags hides a shown window.
 */
#include "ui/WindowButtons.h"

#include <QWidget>

namespace WindowButtons {

void fixedWithoutButtons(QWidget *window, const QSize &size)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setFixedSize(size);
}

}  // namespace WindowButtons
