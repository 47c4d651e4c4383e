#include "ui/FocusFrame.h"

#include <QEvent>

FocusFrame::FocusFrame(QWidget *edit, const QString &objectName) : QFrame(edit->parentWidget()), m_edit(edit)
{
    setObjectName(objectName);
    setStyleSheet(QStringLiteral("QFrame { border: 2px solid #FFD700; border-radius: 3px; background: transparent; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    edit->installEventFilter(this);
}

bool FocusFrame::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        setGeometry(m_edit->geometry().adjusted(-3, -3, 3, 3));
        stackUnder(m_edit);
        show();
        break;
    case QEvent::FocusOut:
        hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        setGeometry(m_edit->geometry().adjusted(-3, -3, 3, 3));
        break;
    default:
        break;
    }
    return false;
}
