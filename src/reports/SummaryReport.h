#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class SummaryLines;

// The printed summary "Riepilogo dati": A4 landscape, margins of 10 mm, a
// title band on the first page, the list lines in a monospaced body that
// continues over as many pages as it needs, and one closing line after it.
namespace SummaryReport {
// Lengths of the layout, in millimetres from the top-left margin corner.
inline constexpr double PageHeight = 190.0;     // 210 less the two margins
inline constexpr double TitleBand = 8.0;
inline constexpr double LinePitch = 3.39;
inline constexpr double BodyExtra = 2.65;       // the body band is this much taller than its lines
inline constexpr double FooterBand = 8.0;

// Where each page's pieces stand.
struct Page {
    bool title = false;
    double bodyTop = 0;
    int firstLine = 0;
    int lineCount = 0;
    double footerTop = -1;  // negative: no closing line on this page
};
QList<Page> layout(int lines);

// "Stampa eseguita in data dd/mm/yyyy alle ore " + the regional long time.
QString closingLine(const QDateTime &printedAt);

// Draws the whole report; the device is set up for A4 landscape with 10 mm margins.
void paint(QPainter &painter, QPagedPaintDevice &device, const QString &title, const SummaryLines &lines,
           const QDateTime &printedAt);
void setUpPage(QPagedPaintDevice &device);

// Prints directly on the default printer; the failure's text, or empty on success.
QString print(const QString &title, const SummaryLines &lines, const QDateTime &printedAt);
}  // namespace SummaryReport
