/*
 * Paints an image scaled to fit and centred, keeping the scaled pixmap between paints. A new
 * picture or a resize drops that pixmap, and the next paint makes it again.
 */
#include "ui/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;  // implicitly shared: a later change to either side detaches it
    m_scaled = QPixmap();
    update();
}

QRect PictureBox::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    const QRect area = contentsRect();
    // A 400x200 picture in a 100x100 area becomes 100x50.
    const QSize size = m_picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), size);
    r.moveCenter(area.center());
    return r;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect target = pictureRect();
    if (!target.isEmpty()) {
        // A dropped pixmap measures 0x0, which no non-empty target matches, so this one test
        // covers a new picture as well as a new size.
        if (m_scaled.size() != target.size())
            m_scaled =
                QPixmap::fromImage(m_picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.drawPixmap(target.topLeft(), m_scaled);
    }
    // A picture that takes keys (a photo slot pastes) shows when it has them.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    m_scaled = QPixmap();
    QWidget::resizeEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the control before release does not click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
