#include "media/FullScreenWindow.h"

#include "ui/PictureBox.h"

#include <QMouseEvent>
#include <QScreen>

namespace {
constexpr QSize ScreenMargin(60, 90);
}

FullScreenWindow::FullScreenWindow(QWidget *parent)
    : QDialog(parent), m_panel(new QWidget(this)), m_picture(new PictureBox(m_panel))
{
    setStyleSheet(QStringLiteral("FullScreenWindow { background: #101820; }"));
    m_panel->setObjectName(QStringLiteral("panContainer"));
    m_panel->installEventFilter(this);
    m_picture->setObjectName(QStringLiteral("imgFoto"));
    m_picture->setCursor(Qt::PointingHandCursor);
    connect(m_picture, &PictureBox::clicked, this, &QDialog::accept);
    setWindowState(Qt::WindowMaximized);
}

void FullScreenWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The screen less the margins; never more than the window itself, so the
    // picture stays whole when a task bar takes more room than the margins.
    const QSize area = (screen()->size() - ScreenMargin).boundedTo(size());
    QRect panel(QPoint(0, 0), area);
    panel.moveCenter(rect().center());
    m_panel->setGeometry(panel);
    m_picture->setGeometry(QRect(QPoint(0, 0), area));
}

bool FullScreenWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        accept();
    return QDialog::eventFilter(watched, event);
}
