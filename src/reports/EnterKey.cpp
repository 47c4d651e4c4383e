/*
 * Installs an event filter on a widget that turns Enter into a call of a stored action.
 */
#include "reports/EnterKey.h"

#include <QKeyEvent>
#include <QWidget>

EnterKey::EnterKey(QWidget *widget, std::function<void()> action) : QObject(widget), m_action(std::move(action))
{
    widget->installEventFilter(this);
}

void EnterKey::onEnter(QWidget *widget, std::function<void()> action)
{
    // The widget is the parent and deletes the filter, so whatever the action refers to must live
    // as long as the widget.
    new EnterKey(widget, std::move(action));
}

bool EnterKey::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    m_action();
    return true;
}
