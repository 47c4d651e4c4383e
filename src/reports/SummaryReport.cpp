/*
 * Paginates the summary lines and draws them on a paged device. layout() works purely in
 * millimetres and decides which lines and bands each page holds; paint() follows that plan,
 * turning millimetres into device dots. print() ties the steps together for the default printer:
 * the page is set up first, then the painter is started, and ending the painter finishes the job.
 */
#include "SummaryReport.h"

#include "ProcessFormats.h"
#include "SummaryLines.h"

#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {

constexpr double BoxWidth = 273.0;
const QColor SlateGrey(0x70, 0x80, 0x90);

int linesFitting(double height)
{
    // A small tolerance, so a line that ends exactly at the page end still fits.
    return std::max(0, int(std::floor((height + 1e-9) / SummaryReport::LinePitch)));
}

void drawBox(QPainter &painter, const QRectF &box, const QString &text, const QFont &font)
{
    painter.fillRect(box, SlateGrey);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
}

QFont verdana(int points)
{
    QFont font(QStringLiteral("Verdana"), points, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

// The first page has 182 mm below the title, room for 53 lines; later pages have 190 mm, room for
// 56. Up to 50 lines share the first page with the closing line, while 51 to 53 push it to a page
// of its own. No lines at all still give one page with title and closing line.
QList<SummaryReport::Page> SummaryReport::layout(int lines)
{
    QList<Page> pages;
    Page page;
    page.title = true;
    page.bodyTop = TitleBand;
    int next = 0;
    for (;;) {
        const int room = linesFitting(PageHeight - page.bodyTop);
        page.firstLine = next;
        // Ends the loop: a full page takes at least one line, so next reaches lines exactly and
        // never passes it.
        page.lineCount = std::min(room, lines - next);
        next += page.lineCount;
        if (next == lines) {
            const double bodyEnd = page.bodyTop + page.lineCount * LinePitch + BodyExtra;
            if (bodyEnd + FooterBand <= PageHeight + 1e-9) {
                page.footerTop = bodyEnd;
                pages.append(page);
            } else {
                pages.append(page);
                Page last;
                // An empty range at the end of the lines, so paint() draws just the closing line
                // at the top of this page.
                last.firstLine = lines;
                last.footerTop = 0;
                pages.append(last);
            }
            return pages;
        }
        pages.append(page);
        page = Page();
    }
}

QString SummaryReport::closingLine(const QDateTime &printedAt)
{
    // The regional long time, without the time-zone name Qt's long format adds.
    QString timeFormat = QLocale().timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    // Taking the t out of a format like "HH:mm:ss t" leaves a space at the end, which trimmed()
    // removes.
    return QStringLiteral("Stampa eseguita in data ") + ProcessFormats::shortDate(printedAt.date())
           + QStringLiteral(" alle ore ") + printedAt.time().toString(timeFormat.trimmed());
}

void SummaryReport::setUpPage(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
}

void SummaryReport::paint(QPainter &painter, QPagedPaintDevice &device, const QString &title,
                          const SummaryLines &lines, const QDateTime &printedAt)
{
    // An inch is 25.4 mm, so 600 dots per inch give about 23.6 dots per mm. The vertical
    // resolution serves for both directions.
    const double dotsPerMm = device.logicalDpiY() / 25.4;
    const auto box = [dotsPerMm](double left, double top, double width, double height) {
        return QRectF(left * dotsPerMm, top * dotsPerMm, width * dotsPerMm, height * dotsPerMm);
    };
    QFont body(QStringLiteral("Courier New"), 8);
    body.setStyleHint(QFont::Monospace);

    const QList<Page> pages = layout(lines.size());
    for (int p = 0; p < pages.size(); ++p) {
        const Page &page = pages[p];
        // Starting the painter has already opened the first page; a call for it too would put a
        // blank sheet in front.
        if (p > 0)
            device.newPage();
        if (page.title)
            drawBox(painter, box(2, 1, BoxWidth, 5), title, verdana(9));
        // Set again on every page, because drawBox() leaves the painter with a white pen and the
        // Verdana font.
        painter.setPen(Qt::black);
        painter.setFont(body);
        for (int i = 0; i < page.lineCount; ++i) {
            painter.drawText(box(3, page.bodyTop + i * LinePitch, BoxWidth, LinePitch), Qt::AlignLeft | Qt::AlignVCenter,
                             lines.text(page.firstLine + i));
        }
        // A footerTop of 0 is a real position, the top of a page without lines, so just negative
        // values mean no closing line. The box starts 2 mm down and is 5 high, which stays within
        // FooterBand.
        if (page.footerTop >= 0)
            drawBox(painter, box(3, page.footerTop + 2, 272, 5), closingLine(printedAt), verdana(8));
    }
}

QString SummaryReport::print(const QString &title, const SummaryLines &lines, const QDateTime &printedAt)
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        return QStringLiteral("Nessuna stampante predefinita disponibile.");
    QPrinter device(printer, QPrinter::HighResolution);
    device.setDocName(QStringLiteral("Riepilogo dati"));
    // Must come before the painter begins, so that the first page already has this layout.
    setUpPage(device);
    // Declared after the device so that it is destroyed first on every return; a painter must not
    // outlive what it paints on.
    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("Impossibile avviare la stampa su ") + printer.printerName() + QLatin1Char('.');
    paint(painter, device, title, lines, printedAt);
    if (!painter.end())
        return QStringLiteral("La stampa su ") + printer.printerName() + QStringLiteral(" non è riuscita.");
    return {};
}
