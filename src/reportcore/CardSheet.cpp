/*
 * Builds the printed card in two steps: layout() creates the named items with their design texts,
 * and fill() puts a card's texts and photo into them by name. Both walk the same Boxes table and
 * get the names from valueName(), so a box added to the table is laid out and filled without
 * further code. The names "txtNome" and "imgLogo" are written out in both functions and must stay
 * equal.
 */
#include "reportcore/CardSheet.h"

#include "reportcore/ReportLook.h"
#include "storage/TextRules.h"

namespace {

ReportItem text(const QString &name, const QRectF &box, double points, const QString &designText)
{
    ReportItem item;
    item.name = name;
    item.box = box;
    item.fontFamily = QStringLiteral("Arial");
    item.pointSize = points;
    item.lines = QStringList{designText};
    return item;
}

void addFieldBox(QList<ReportItem> &items, const CardSheet::FieldBox &b)
{
    using namespace CardSheet;
    // Positions add up from the box's corner. TIPOLOGIA, at left 1 and top 139, gets a blue
    // caption bar from 139 to 143.8, a frame from 144 to 150 and its value text at left 2, top
    // 145.4.
    items.append(ReportItem::shape(ReportItem::Kind::Fill, QRectF(b.left, b.top, b.width, CaptionHeight),
                                   ReportLook::RoyalBlue));
    ReportItem caption =
        text({}, QRectF(b.left + 1, b.top + 1, b.width - 2, CaptionHeight - 1), 8, QString::fromLatin1(b.caption));
    caption.bold = true;
    caption.colour = Qt::white;
    items.append(caption);
    items.append(
        ReportItem::shape(ReportItem::Kind::Frame, QRectF(b.left, b.top + ValueTop, b.width, ValueHeight), Qt::black));
    items.append(text(valueName(b.field),
                      QRectF(b.left + ValueInsetLeft, b.top + ValueTop + ValueInsetTop, b.width - 2, ValueTextHeight),
                      8, {}));
}

}  // namespace

QString CardSheet::valueName(TScheda::Field field)
{
    return QLatin1String(TScheda::field(field).control);
}

Report CardSheet::layout()
{
    QList<ReportItem> items;
    items.append(text(QStringLiteral("txtNome"), QRectF(1, 0.5, 188, 4), 7, QStringLiteral("NOME ARCHIVIO")));
    items.append(ReportItem::shape(ReportItem::Kind::Fill, QRectF(1, 5, 188, 8), ReportLook::RoyalBlue));
    ReportItem denomination =
        text(valueName(TScheda::Denominazione), QRectF(2, 6.2, 186, 6), 12, QStringLiteral("Denominazione banconota"));
    denomination.colour = Qt::white;
    denomination.alignment = Qt::AlignCenter;
    items.append(denomination);
    ReportItem photo;
    photo.kind = ReportItem::Kind::Picture;
    photo.name = QStringLiteral("imgLogo");
    photo.box = PhotoBox;
    items.append(photo);
    for (const FieldBox &box : Boxes)
        addFieldBox(items, box);

    // The lowest box, NOTE, starts at 265 and its frame ends at 265 + 5 + 6 = 276, just inside the
    // 277 given here; a further row of boxes would not fit.
    ReportBand page{ReportBand::Kind::Page, QStringLiteral("Page1"), 277, false, items};
    return Report(QStringLiteral("Scheda Banconota"), ReportLook::Author, QPageLayout::Portrait, {page});
}

void CardSheet::fill(Report &report, const Card &card, const QImage &photo)
{
    report.setOrientation(QPageLayout::Portrait);
    report.setPicture(QStringLiteral("imgLogo"), photo);
    // The denomination has its own bar and is not in Boxes, so it is set apart from the loop.
    report.setText(valueName(TScheda::Denominazione), TextRules::trimmed(card.fields[TScheda::Denominazione]));
    report.setText(QStringLiteral("txtNome"), card.archiveName);
    for (const FieldBox &box : Boxes)
        report.setText(valueName(box.field), TextRules::trimmed(card.fields[box.field]));
}

Report CardSheet::filled(const Card &card, const QImage &photo)
{
    Report report = layout();
    fill(report, card, photo);
    return report;
}
