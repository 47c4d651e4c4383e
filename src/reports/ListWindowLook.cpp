/*
 * Gives windows a shared look: a gradient background, white rounded panels and uniform buttons.
 */
#include "ListWindowLook.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

void ListWindowLook::applyBackground(QWidget *window)
{
    QLinearGradient gradient(0, 0, 0, 1);
    // Scales the 0 to 1 coordinates to the painted area, so the gradient spans the window at any
    // size.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, QColor(0x46, 0x82, 0xB4));  // steel blue
    gradient.setColorAt(1, Qt::white);
    QPalette palette = window->palette();
    palette.setBrush(QPalette::Window, gradient);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void ListWindowLook::applyPanel(QWidget *panel)
{
    // Makes a plain widget paint the style sheet's background.
    panel->setAttribute(Qt::WA_StyledBackground);
    // The selector names the panel alone, so its children keep their own look; the object name
    // must be set before this call.
    panel->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #87CEEB; border-radius: 6px; }")
                             .arg(panel->objectName()));
}

QPushButton *ListWindowLook::button(const char *objectName, const QString &text, const char *icon, QWidget *parent)
{
    auto *b = new QPushButton(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))), text, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setIconSize(QSize(20, 20));
    b->setMinimumHeight(30);
    // Enter is routed by the windows themselves; no button is ever the default.
    b->setAutoDefault(false);
    return b;
}
