#pragma once

#include <QSize>
#include <QStyledItemDelegate>

// Paints a gallery cell: the thumbnail centred in its box, or a neutral
// frame while it is awaited or when there is none, the for-sale mark on its
// corner and two caption lines under it. Every cell has the same size.
class GalleryDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GalleryDelegate(QObject *parent = nullptr);

    // The thumbnails' size class in pixels: the box and so the cell follow it.
    void setPixels(int pixels);
    QSize cellSize() const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QSize boxSize() const;

    int m_pixels = 256;
    int m_lineHeight;
};
