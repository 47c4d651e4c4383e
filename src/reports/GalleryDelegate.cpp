/*
 * Draws gallery cells from the model's roles: selection, photo or placeholder, for-sale mark, then
 * two caption lines. Box and cell sizes derive from one pixel size and the caption font's line
 * height, so painting and the size hint agree on the same geometry.
 */
#include "reports/GalleryDelegate.h"

#include "reportcore/GalleryModel.h"
#include "ui/Palette.h"
#include "ui/SharedIcons.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

constexpr int Margin = 6;
constexpr int MarkSize = 24;

QFont captionFont()
{
    return QFont(QStringLiteral("Tahoma"), 9);
}

}  // namespace

GalleryDelegate::GalleryDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_lineHeight(QFontMetrics(captionFont()).height())
{}

void GalleryDelegate::setPixels(int pixels)
{
    m_pixels = pixels;
    // An invalid index stands for no particular item; the signal makes a view lay its cells out
    // again at the new size.
    emit sizeHintChanged(QModelIndex());
}

// Notes are about twice as wide as high: a box of 3 by 4 keeps most photos large without
// leaving a band of nothing under them.
QSize GalleryDelegate::boxSize() const
{
    return QSize(m_pixels, m_pixels * 3 / 4);
}

QSize GalleryDelegate::cellSize() const
{
    const QSize box = boxSize();
    // At 256 pixels and a line height of 14, the box is 256 by 192 and the cell 268 by 238: 192 +
    // 28 + 18.
    return QSize(box.width() + 2 * Margin, box.height() + 2 * m_lineHeight + 3 * Margin);
}

QSize GalleryDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return cellSize();
}

void GalleryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        painter->fillRect(cell.adjusted(1, 1, -1, -1), QColor(Palette::PressedFill));
        painter->setPen(QColor(Palette::MidBlue));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, hence -2
        // here to end on the fill's edge.
        painter->drawRect(cell.adjusted(1, 1, -2, -2));
    }

    const QRect box(cell.topLeft() + QPoint(Margin, Margin), boxSize());
    const QImage image = index.data(GalleryModel::ThumbnailRole).value<QImage>();
    if (!image.isNull()) {
        // Fits the photo into the box without enlarging it: in a 256 by 192 box, 1000 by 500 shows
        // as 256 by 128, while 100 by 50 stays as it is.
        const QSize shown = image.size().scaled(box.size(), Qt::KeepAspectRatio).boundedTo(image.size());
        const QRect target(box.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image);
    } else {
        // Awaited, missing or unreadable: a neutral frame, with a word once there is nothing to wait for.
        painter->fillRect(box, QColor(Palette::MutedFill));
        painter->setPen(QPen(QColor(Palette::MutedBorder), 1, Qt::DashLine));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        const int status = index.data(GalleryModel::PhotoStatusRole).toInt();
        // A negative status means the photo is still awaited, so the frame stays empty.
        if (status >= 0) {
            painter->setPen(QColor(Palette::MutedText));
            painter->setFont(captionFont());
            painter->drawText(box, Qt::AlignCenter,
                              status == int(Thumbnail::Status::NoPhoto) ? QStringLiteral("Nessuna foto")
                                                                        : QStringLiteral("Foto illeggibile"));
        }
    }
    if (index.data(GalleryModel::ForSaleRole).toBool()) {
        // Two pixels in from the box's corner, which leaves room for the circle drawn two pixels
        // wider on each side.
        const QRect mark(box.right() - MarkSize - 2, box.top() + 2, MarkSize, MarkSize);
        painter->setPen(QColor(Palette::Crimson));
        painter->setBrush(Qt::white);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->drawEllipse(mark.adjusted(-2, -2, 2, 2));
        SharedIcons::named("for-sale").paint(painter, mark);
    }

    painter->setFont(captionFont());
    painter->setPen(QColor(Palette::DarkSlate));
    const QFontMetrics metrics(painter->font());
    const int width = box.width();
    QString first = QStringLiteral("N. %1").arg(index.data(GalleryModel::NumberRole).toLongLong());
    const QString denomination = index.data(GalleryModel::DenominationRole).toString();
    // Empty parts are left out, so no separator stands without text after it.
    if (!denomination.isEmpty())
        first += QStringLiteral(" · ") + denomination;
    QStringList second;
    for (const int role : {int(GalleryModel::YearRole), int(GalleryModel::CountryRole)}) {
        const QString text = index.data(role).toString();
        if (!text.isEmpty())
            second << text;
    }
    QRect line(box.left(), box.bottom() + Margin, width, m_lineHeight);
    painter->drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, metrics.elidedText(first, Qt::ElideRight, width));
    line.translate(0, m_lineHeight);
    painter->drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                      metrics.elidedText(second.join(QStringLiteral(" · ")), Qt::ElideRight, width));
    // Gives back the pen, brush, font and render hints changed above, so they do not carry over to
    // what the painter draws next.
    painter->restore();
}
