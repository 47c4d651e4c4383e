/*
 * Holds a report's layout and lets calling code fill it by name. Setters and getters go through
 * two linear searches that return a reference into the stored bands, or throw when the name is
 * missing.
 */
#include "reportcore/Report.h"

#include <QPageSize>

#include <stdexcept>

ReportItem ReportItem::shape(Kind kind, const QRectF &box, const QColor &colour)
{
    ReportItem item;
    item.kind = kind;
    item.box = box;
    // The painter takes a filled rectangle's colour from `fill` and an outline's from `colour`.
    if (kind == Kind::Fill)
        item.fill = colour;
    else
        item.colour = colour;
    return item;
}

Report::Report(QString name, QString author, QPageLayout::Orientation orientation, QList<ReportBand> bands)
    : m_name(std::move(name)), m_author(std::move(author)), m_orientation(orientation), m_bands(std::move(bands))
{}

QPageLayout Report::pageLayout() const
{
    // Leaves 190 x 277 mm to print on in portrait, 277 x 190 in landscape.
    return QPageLayout(QPageSize(QPageSize::A4), m_orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void Report::setText(const QString &item, const QString &text)
{
    itemRef(item).lines = QStringList{text};
}

void Report::clearLines(const QString &item)
{
    itemRef(item).lines.clear();
}

void Report::addLine(const QString &item, const QString &line)
{
    // The box does not grow: a third line in a 15 mm box narrows the rows from 7.5 to 5 mm unless
    // setItemHeight follows.
    itemRef(item).lines.append(line);
}

void Report::setItemHeight(const QString &item, double millimetres)
{
    itemRef(item).box.setHeight(millimetres);
}

void Report::setBandHeight(const QString &band, double millimetres)
{
    bandRef(band).height = millimetres;
}

void Report::setPicture(const QString &item, const QImage &picture)
{
    itemRef(item).picture = picture;
}

const ReportItem &Report::item(const QString &name) const
{
    return const_cast<Report *>(this)->itemRef(name);
}

const ReportBand &Report::band(const QString &name) const
{
    return const_cast<Report *>(this)->bandRef(name);
}

ReportItem &Report::itemRef(const QString &name)
{
    // The first match in band order wins, so a repeated name hides the later item.
    for (ReportBand &band : m_bands) {
        for (ReportItem &item : band.items) {
            if (item.name == name)
                return item;
        }
    }
    throw std::logic_error("Oggetto del modulo di stampa non trovato: " + name.toStdString());
}

ReportBand &Report::bandRef(const QString &name)
{
    for (ReportBand &band : m_bands) {
        if (band.name == name)
            return band;
    }
    throw std::logic_error("Banda del modulo di stampa non trovata: " + name.toStdString());
}
