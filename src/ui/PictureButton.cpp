#include "ui/PictureButton.h"
#include "ui/Palette.h"
#include "ui/SharedIcons.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

PictureButton::PictureButton(const QString &picture, const QSize &size, const QString &name, QWidget *parent)
    : QAbstractButton(parent), m_size(size)
{
    setIcon(SharedIcons::get(picture));
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(name);
}

QSize PictureButton::sizeHint() const
{
    return m_size;
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The keyboard focus shows as a darker, thicker border than the mouse's.
    const QPen border = hasFocus() ? QPen(QColor(Palette::DeepBlue), 2) : QPen(QColor(Palette::SkyBlue));
    const qreal inset = border.widthF() / 2;
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (isDown() || underMouse() || hasFocus()) {
        QPainterPath path;
        path.addRoundedRect(frame, 5, 5);
        p.fillPath(path, QColor(isDown() ? Palette::PressedFill : Palette::HoverFill));
        p.setPen(border);
        p.drawPath(path);
    }
    // Square icons keep a margin; wide pictures fill their control.
    const int margin = width() > 2 * height() ? 1 : 5;
    QRect target = rect().adjusted(margin, margin, -margin, -margin);
    if (isDown())
        target.translate(1, 1);
    icon().paint(&p, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    // Space is QAbstractButton's own; Enter runs the command as well, as on a push button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
