/*
 * Draws a list row in two layers: the style paints the row without its text, then the text goes on
 * top as a single glyph run. paint() asks rawFont() for the cached font and layOut() for glyphs
 * and pen positions before it draws anything, so it can still hand the whole row to
 * QStyledItemDelegate. The focus frame is held back from the style's pass and drawn last by
 * drawFocusFrame().
 */
#include "reports/SummaryLineDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QVarLengthArray>

namespace {

// The glyphs of a line that show ink, at their pen positions; spaces only advance.
struct GlyphLine {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    qreal width = 0;
};

// On false, line may be partly filled and must not be drawn. With advances of 7, "A B" gives
// glyphs at 0 and 14 and a width of 21.
bool layOut(const QRawFont &font, const QString &text, GlyphLine &line)
{
    const int length = int(text.size());
    QVarLengthArray<quint32, 256> indexes(length);
    int count = length;
    // A count below length means a surrogate pair became one glyph, so indexes would no longer
    // match the characters of text one to one.
    if (!font.glyphIndexesForChars(text.constData(), length, indexes.data(), &count) || count != length)
        return false;
    QVarLengthArray<QPointF, 256> advances(length);
    if (!font.advancesForGlyphIndexes(indexes.constData(), advances.data(), length))
        return false;
    line.glyphs.reserve(length);
    line.positions.reserve(length);
    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char(' ')) {
            if (indexes[i] == 0 || c.isSurrogate() || c.category() == QChar::Other_Control)
                return false;  // missing from the font, or not a single plain glyph
            line.glyphs.append(indexes[i]);
            line.positions.append(QPointF(line.width, 0));
        }
        line.width += advances[i].x();
    }
    return true;
}

void drawFocusFrame(QPainter *painter, const QStyleOptionViewItem &item, const QStyle &style)
{
    QStyleOptionFocusRect frame;
    // Copies the part both option types share, such as state and palette; the rectangle is
    // replaced next.
    frame.QStyleOption::operator=(item);
    frame.rect = style.subElementRect(QStyle::SE_ItemViewItemFocusRect, &item, item.widget);
    // paint() has cleared State_HasFocus by now, so it is set again here.
    frame.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    frame.backgroundColor =
        item.palette.color(group, item.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, item.widget);
}

}  // namespace

const QRawFont &SummaryLineDelegate::rawFont(const QFont &font) const
{
    // Paint runs for every visible row, so the raw font is rebuilt just when the font changes. The
    // returned reference is to the member, which a call with another font overwrites.
    if (!m_rawFont.isValid() || font != m_font) {
        m_font = font;
        m_rawFont = QRawFont::fromFont(font);
    }
    return m_rawFont;
}

void SummaryLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // Without its text the style neither lays the line out nor draws it, but
    // still places it, and draws the background, selection and focus frame.
    opt.text.clear();
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // The same margin the common style puts beside item text, so rows painted either way line up.
    // With a metric of 2 it is 3, and a 1600 wide text rectangle takes lines up to 1594.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;

    const bool plainPlacing =
        opt.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter) && opt.direction == Qt::LeftToRight;
    GlyphLine line;
    const QRawFont &font = rawFont(opt.font);
    if (text.isEmpty() || !plainPlacing || !font.isValid() || !layOut(font, text, line)
        || line.width > textRect.width() - 2 * margin) {
        // Takes the untouched option, as opt has lost its text.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The focus frame goes over the text, as the style would draw it.
    const bool focused = opt.state & QStyle::State_HasFocus;
    opt.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    QPalette::ColorGroup group = QPalette::Normal;
    if (!(opt.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QFontMetrics metrics(opt.font);
    // Centres the line: a row of 17 with a font height of 15 gives a top 1 pixel down, and the
    // ascent added below turns it into the baseline.
    const int top = textRect.top() + (textRect.height() - metrics.height()) / 2;

    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(line.glyphs);
    run.setPositions(line.positions);
    painter->save();
    painter->setClipRect(opt.rect);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawGlyphRun(QPointF(textRect.left() + margin, top + metrics.ascent()), run);
    if (focused)
        drawFocusFrame(painter, opt, *style);
    painter->restore();
}
