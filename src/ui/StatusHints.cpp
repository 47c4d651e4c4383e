#include "ui/StatusHints.h"

#include <optional>

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

namespace {
// Where the mouse is on the watched control, for the events that tell.
std::optional<QPoint> mousePosition(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter: return static_cast<QEnterEvent *>(event)->position().toPoint();
    case QEvent::MouseMove: return static_cast<QMouseEvent *>(event)->position().toPoint();
    default: return std::nullopt;
    }
}
}  // namespace

StatusHints::StatusHints(QLabel *line, QObject *parent) : QObject(parent), m_line(line)
{}

void StatusHints::setHint(QWidget *control, const QString &hint)
{
    // What the line shows under the mouse, a screen reader reads with the control.
    control->setAccessibleDescription(hint);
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
    const std::optional<QPoint> at = mousePosition(event);
    const auto it = m_hints.constFind(watched);
    if (!at || it == m_hints.constEnd())
        return false;
    // Entering a control also enters every control around it: a background
    // only counts when the mouse is on the background itself, not on a child.
    const bool background = it->isEmpty();
    if (background && static_cast<QWidget *>(watched)->childAt(*at))
        return false;
    if (m_line->text() != *it)
        m_line->setText(*it);
    return false;
}
