/*
 * Turns a report into pages in two passes. Pagination walks the bands in order and records in
 * millimetres where each band, or part of a split band, stands. Drawing then looks the bands up
 * again by index and converts their items to device dots, so both passes must see the same
 * unchanged report. Painting to a device joins the two and stops at the first page that fails or
 * when the progress callback says so.
 */
#include "reportcore/ReportPainter.h"

#include "reportcore/Report.h"
#include "storage/RegularFile.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Lengths that end exactly at the page end still fit.
constexpr double Tolerance = 1e-6;
// Pictures are never sent at more than this resolution, however large the photo.
constexpr double MaxPictureDotsPerMm = 300 / 25.4;

using ReportPainter::Placement;

// The text item a splitting band is cut along: its first text.
const ReportItem *splitItem(const ReportBand &band)
{
    // Layout and drawing both call this, so the lines counted on a page are those of the item
    // later drawn in parts. A band without text is treated as one that cannot split.
    if (!band.canSplit)
        return nullptr;
    for (const ReportItem &item : band.items) {
        if (item.kind == ReportItem::Kind::Text)
            return &item;
    }
    return nullptr;
}

double linePitch(const ReportItem &item)
{
    // Lines share the box height equally; an item without lines counts as one row, which avoids a
    // division by zero.
    return item.lines.isEmpty() ? item.box.height() : item.box.height() / item.lines.size();
}

QFont fontOf(const ReportItem &item)
{
    QFont font(item.fontFamily);
    font.setPointSizeF(item.pointSize);
    font.setBold(item.bold);
    if (item.fontFamily.startsWith(QLatin1String("Courier")))
        font.setStyleHint(QFont::Monospace);
    else
        font.setStyleHint(QFont::SansSerif);
    return font;
}

class PageLayouter {
public:
    PageLayouter(const Report &report, double pageHeight) : m_report(report), m_height(pageHeight)
    {
        // There is thus always a last page to append to, and a report without bands still yields
        // one blank page.
        m_pages.append(ReportPainter::Page());
    }

    QList<ReportPainter::Page> run()
    {
        const QList<ReportBand> &bands = m_report.bands();
        for (int b = 0; b < bands.size(); ++b) {
            const ReportBand &band = bands[b];
            if (band.kind == ReportBand::Kind::Page)
                placePage(b);
            else if (band.kind == ReportBand::Kind::ReportTitle && m_pages.size() > 1)
                continue;
            else if (const ReportItem *item = splitItem(band))
                placeSplitting(b, band, *item);
            else
                placeWhole(b, band.height);
        }
        return m_pages;
    }

private:
    void newPage()
    {
        m_pages.append(ReportPainter::Page());
        m_y = 0;
    }

    void placePage(int band)
    {
        // The check keeps a page band at the start of a report from leaving a blank page before
        // it.
        if (!m_pages.last().isEmpty())
            newPage();
        m_pages.last().append({band, 0, 0, -1});
        m_y = m_height;  // whatever follows starts a page of its own
    }

    void placeWhole(int band, double height)
    {
        // With 277 mm to fill, a 10 mm band at 270 would end at 280 and so moves on. On a page
        // that is still empty it is placed even if too tall, since a new page would give no more
        // room.
        if (m_y + height > m_height + Tolerance && !m_pages.last().isEmpty())
            newPage();
        m_pages.last().append({band, m_y, 0, -1});
        m_y += height;
    }

    // Example: at 257 mm of 277, ten lines of 5 mm starting at the band's top get floor(20 / 5) =
    // 4 lines here. The other six go on the next page, where `m_y` ends at 30 mm plus the rest of
    // the band.
    void placeSplitting(int b, const ReportBand &band, const ReportItem &item)
    {
        const int lines = int(item.lines.size());
        const double pitch = linePitch(item);
        // Below the last line the band keeps the rest of its height.
        const double below = std::max(0.0, band.height - item.box.bottom());
        int next = 0;
        for (;;) {
            // The space above the text belongs to the band's first part; later parts start right
            // at the top of their page, and drawText places them by the same rule.
            const double top = next == 0 ? item.box.top() : 0;
            // A pitch of zero would divide by zero, so all lines are then taken as fitting.
            int room = pitch > 0 ? int(std::floor((m_height - m_y - top + Tolerance) / pitch)) : lines;
            if (room <= 0 && m_y == 0)
                room = 1;  // a line taller than a page still gets printed
            const int count = std::clamp(room, 0, lines - next);
            m_pages.last().append({b, m_y, next, count});
            next += count;
            if (next == lines) {
                m_y += top + count * pitch + below;
                return;
            }
            newPage();
        }
    }

    const Report &m_report;
    const double m_height;
    // Millimetres of the last page already used.
    double m_y = 0;
    QList<ReportPainter::Page> m_pages;
};

class ItemDrawer {
public:
    ItemDrawer(QPainter &painter, double dotsPerMm) : m_painter(painter), m_scale(dotsPerMm) {}

    QRectF dots(const QRectF &mm) const
    {
        return QRectF(mm.left() * m_scale, mm.top() * m_scale, mm.width() * m_scale, mm.height() * m_scale);
    }

    // Only a picture can report failure. The line range matters to text alone; a count of -1 means
    // all lines from `firstLine` on.
    bool draw(const ReportItem &item, double top, int firstLine, int lineCount)
    {
        const QRectF box = item.box.translated(0, top);
        switch (item.kind) {
        case ReportItem::Kind::Fill: m_painter.fillRect(dots(box), item.fill); return true;
        case ReportItem::Kind::Frame: drawFrame(item, box); return true;
        case ReportItem::Kind::Picture: return drawPicture(item, box);
        case ReportItem::Kind::Text: drawText(item, box, firstLine, lineCount); return true;
        }
        return true;
    }

private:
    void drawFrame(const ReportItem &item, const QRectF &box)
    {
        const double width = 0.2 * m_scale;
        QPen pen(item.colour, width);
        pen.setJoinStyle(Qt::MiterJoin);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the rectangle shrinks by half the line width to keep
        // the outline inside the box.
        m_painter.drawRect(dots(box).adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }

    // The size in pixels a picture of `size` is sent at in `box`, and where it goes.
    QSize fit(const QSize &size, const QRectF &box, QRectF &target) const
    {
        // A 4000 x 2000 photo in a 52 x 25.5 mm box fits at 51 x 25.5 mm. At 300 dots per inch, or
        // less if the device is coarser, it is sent as 603 x 302 pixels. `target` is in device
        // dots and does not depend on that limit.
        const QSizeF fitted = QSizeF(size).scaled(box.size(), Qt::KeepAspectRatio);
        QRectF place(QPointF(), fitted);
        place.moveCenter(box.center());
        target = dots(place);
        const double sent = std::min(m_scale, MaxPictureDotsPerMm);
        return QSize(std::max(1, int(std::ceil(fitted.width() * sent))),
                     std::max(1, int(std::ceil(fitted.height() * sent))));
    }

    // The file's picture decoded no larger than it is sent (JPEG decodes
    // straight at a fraction of its size), so a large photo never stands
    // whole in memory. Null when the file is missing or no picture.
    QImage readPicture(const QString &path, const QRectF &box, QRectF &target) const
    {
        QFile file(path);
        if (!RegularFile::open(file, QIODevice::ReadOnly))
            return {};
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        // This is the stored size, before the automatic rotation is applied, so a photo turned by
        // a quarter has its sides swapped before fitting.
        QSize size = reader.size();
        if (!size.isValid())
            return {};
        // A bit test, not a comparison: the 270 degree turn and the mirrored quarter turns contain
        // this bit too.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        const QSize wanted = fit(size, box, target);
        if (size.width() > wanted.width() || size.height() > wanted.height()) {
            // The reader scales before it rotates, so the wanted size goes back to the stored
            // orientation.
            const QSize scaled =
                reader.transformation() & QImageIOHandler::TransformationRotate90 ? wanted.transposed() : wanted;
            reader.setScaledSize(scaled);
        }
        return reader.read();
    }

    bool drawPicture(const ReportItem &item, const QRectF &box)
    {
        QRectF target;
        QSize wanted;
        // A picture set on the item takes precedence over its file.
        QImage picture = item.picture;
        if (picture.isNull() && !item.pictureFile.isEmpty()) {
            picture = readPicture(item.pictureFile, box, target);
            if (picture.isNull())
                return true;  // a card without its photo still prints
            // Already reduced while decoding; taking its own size skips the second scaling below.
            wanted = picture.size();
        } else if (picture.isNull()) {
            return true;
        } else {
            wanted = fit(picture.size(), box, target);
        }
        if (picture.width() > wanted.width() || picture.height() > wanted.height()) {
            // The wanted size already has the picture's proportions apart from rounding, so the
            // ratio need not be kept again.
            picture = picture.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (picture.isNull())
                return false;  // no memory for the scaled copy
        }
        m_painter.save();
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_painter.drawImage(target, picture);
        m_painter.restore();
        return true;
    }

    void drawText(const ReportItem &item, const QRectF &box, int firstLine, int lineCount)
    {
        const int count = lineCount < 0 ? int(item.lines.size()) - firstLine : lineCount;
        const double pitch = linePitch(item);
        // `box` includes the item's offset within its band, which later parts of a split text must
        // not repeat.
        const double top = box.top() - (firstLine > 0 ? item.box.top() : 0);
        // For part of a split text the background covers just the lines printed here, not the full
        // box.
        const QRectF drawn(box.left(), top, box.width(), lineCount < 0 ? box.height() : count * pitch);
        if (item.fill.isValid())
            m_painter.fillRect(dots(drawn), item.fill);
        // Must be set before the loop, because cutToWidth measures with the painter's current
        // font.
        m_painter.setFont(fontOf(item));
        m_painter.setPen(item.colour);
        for (int i = 0; i < count; ++i) {
            const QRectF row = dots(QRectF(box.left(), top + i * pitch, box.width(), pitch));
            const QString text = ReportPainter::cutToWidth(m_painter, item.lines[firstLine + i], row.width());
            m_painter.drawText(row, int(item.alignment) | Qt::TextSingleLine, text);
        }
    }

    QPainter &m_painter;
    double m_scale;
};

}  // namespace

QList<ReportPainter::Page> ReportPainter::paginate(const Report &report)
{
    return PageLayouter(report, report.pageLayout().paintRect(QPageLayout::Millimeter).height()).run();
}

bool ReportPainter::drawPage(QPainter &painter, const Report &report, const Page &page, double dotsPerMm)
{
    ItemDrawer drawer(painter, dotsPerMm);
    for (const Placement &placed : page) {
        const ReportBand &band = report.bands()[placed.band];
        const ReportItem *split = splitItem(band);
        for (const ReportItem &item : band.items) {
            bool drawn = true;
            // Compares addresses, not contents: `split` points into this same band.
            if (&item == split)
                drawn = drawer.draw(item, placed.top, placed.firstLine, placed.lineCount);
            else if (placed.firstLine == 0)  // the band's other objects stand with its first part
                drawn = drawer.draw(item, placed.top, 0, -1);
            if (!drawn)
                return false;
        }
    }
    return true;
}

bool ReportPainter::paint(const Report &report, QPagedPaintDevice &device, const Progress &progress)
{
    const QList<Page> pages = paginate(report);
    // The vertical resolution serves for both directions, so the device is taken to have square
    // dots.
    const double dotsPerMm = device.logicalDpiY() / 25.4;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int p = 0; p < pages.size(); ++p) {
        // The order matters: the device starts on its first page, so a new one is requested from
        // the second on, and progress is reported after drawing. A false from the callback makes
        // the result false even after the last page.
        if ((p > 0 && !device.newPage()) || !drawPage(painter, report, pages[p], dotsPerMm)
            || (progress && !progress(p + 1, int(pages.size())))) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

// Measures against the painter's device, so the widths match the resolution the text is drawn at.
QString ReportPainter::cutToWidth(const QPainter &painter, const QString &text, double width)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The longest prefix that fits, never ending inside a surrogate pair.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        // Rounded up so the search always advances: with low 3 and high 4, rounding down would
        // give 3 again and never end.
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    if (low > 0 && text.at(low - 1).isHighSurrogate())
        --low;
    return text.left(low);
}
