#include "StatusHints.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

StatusHints::StatusHints(QLabel *line, QObject *parent) : QObject(parent), m_line(line) {}

void StatusHints::setHint(QWidget *control, const QString &hint)
{
    watch(control, hint);
}

void StatusHints::addBackground(QWidget *background)
{
    // Coming back onto a background from one of its children brings no Enter
    // event, only mouse moves.
    background->setMouseTracking(true);
    watch(background, QString());
}

void StatusHints::watch(QWidget *control, const QString &hint)
{
    if (!m_hints.contains(control)) {
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, [this](QObject *gone) { m_hints.remove(gone); });
    }
    m_hints.insert(control, hint);
}

bool StatusHints::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        const auto it = m_hints.constFind(watched);
        if (it != m_hints.constEnd() && m_line->text() != *it)
            m_line->setText(*it);
    }
    return false;
}
