/*
 * Keeps a click-through frame around an edit by watching the edit's events: focus shows or hides
 * it, and moves and resizes carry it along.
 */
#include "ui/FocusFrame.h"

#include "ui/Decoration.h"

#include <QEvent>

FocusFrame::FocusFrame(QWidget *edit, const QString &objectName)
    : FocusFrame(edit, objectName,
                 QStringLiteral("QFrame { border: 2px solid #FFD700; border-radius: 3px; background: transparent; }"),
                 3)
{}

FocusFrame::FocusFrame(QWidget *edit, const QString &objectName, const QString &styleSheet, int margin)
    : QFrame(edit->parentWidget()), m_edit(edit), m_margin(margin)
{
    setObjectName(objectName);
    setStyleSheet(styleSheet);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Decoration::hide(this);
    // Hidden explicitly, so that showing the parent does not show the frame.
    hide();
    edit->installEventFilter(this);
}

bool FocusFrame::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        followEdit();
        stackUnder(m_edit);
        show();
        break;
    case QEvent::FocusOut: hide(); break;
    case QEvent::Move:
    case QEvent::Resize: followEdit(); break;
    default: break;
    }
    // The edit must still handle these events itself, so none is swallowed.
    return false;
}

void FocusFrame::followEdit()
{
    // Both widgets share a parent, hence coordinates: with margin 3, an edit 100 wide at x 10 gets
    // a frame 106 wide at x 7.
    setGeometry(m_edit->geometry().adjusted(-m_margin, -m_margin, m_margin, m_margin));
}
