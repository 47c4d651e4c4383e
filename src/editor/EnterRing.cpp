/*
 * Moves the focus round a fixed ring of widgets on Return or keypad Enter, by filtering the
 * fields' key presses before the fields handle them.
 */
#include "editor/EnterRing.h"

#include <QKeyEvent>
#include <QWidget>

EnterRing::EnterRing(const QList<QWidget *> &fields, QObject *parent) : QObject(parent), m_fields(fields)
{
    for (QWidget *field : m_fields)
        field->installEventFilter(this);
}

bool EnterRing::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The modulo closes the ring: with 20 fields, index 19 gives 20 % 20 = 0.
    const qsizetype at = m_fields.indexOf(static_cast<QWidget *>(watched));
    if (at >= 0)
        m_fields[(at + 1) % m_fields.size()]->setFocus(Qt::TabFocusReason);
    return false;
}
