#pragma once

#include <QFont>
#include <QRawFont>
#include <QStyledItemDelegate>

// Paints a summary line as one run of glyphs read straight from the font.
// The lines are single-script text in one font, so the shaping a general
// text layout does for every visible row on every paint buys nothing. A line
// the font cannot show whole, that does not fit, or that is to be placed
// otherwise than from the left, is painted the usual way.
class SummaryLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const QRawFont &rawFont(const QFont &font) const;

    mutable QFont m_font;
    mutable QRawFont m_rawFont;
};
