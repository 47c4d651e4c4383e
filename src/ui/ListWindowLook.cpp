/*
 * Styles panels and builds icon buttons for list windows.
 */
#include "ui/ListWindowLook.h"
#include "ui/Palette.h"
#include "ui/SharedIcons.h"

#include <QIcon>
#include <QPushButton>
#include <QWidget>

// The panel's object name must be set before this call: it becomes the style sheet's selector,
// which keeps the look off child widgets.
void ListWindowLook::applyPanel(QWidget *panel)
{
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        Palette::styleSheet("#%1 { background: white; border: 1px solid @SkyBlue; border-radius: 6px; }")
            .arg(panel->objectName()));
}

QPushButton *ListWindowLook::button(const char *objectName, const QString &text, const char *icon, QWidget *parent)
{
    auto *b = new QPushButton(SharedIcons::named(icon), text, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setIconSize(QSize(20, 20));
    b->setMinimumHeight(30);
    // Enter is routed by the windows themselves; no button is ever the default.
    b->setAutoDefault(false);
    // A non-null `parent` owns the button; the caller still has to place it.
    return b;
}
