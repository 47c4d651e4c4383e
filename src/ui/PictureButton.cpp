#include "ui/PictureButton.h"
#include "ui/Palette.h"
#include "ui/SharedIcons.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

PictureButton::PictureButton(const QString &picture, const QSize &size, QWidget *parent)
    : QAbstractButton(parent), m_size(size)
{
    setIcon(SharedIcons::get(picture));
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

QSize PictureButton::sizeHint() const
{
    return m_size;
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isDown() || underMouse()) {
        QPainterPath path;
        path.addRoundedRect(frame, 5, 5);
        p.fillPath(path, QColor(isDown() ? Palette::PressedFill : Palette::HoverFill));
        p.setPen(QColor(Palette::SkyBlue));
        p.drawPath(path);
    }
    // Square icons keep a margin; wide pictures fill their control.
    const int margin = width() > 2 * height() ? 1 : 5;
    QRect target = rect().adjusted(margin, margin, -margin, -margin);
    if (isDown())
        target.translate(1, 1);
    icon().paint(&p, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
