#pragma once

#include <QList>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class Report;

// The one drawing code of every report: preview, paper, PDF and test images
// all go through it. It lays the bands out on pages and draws them.
namespace ReportPainter {
// Where one band (or, for a band that splits, one part of it) stands on a page.
struct Placement {
    int band = 0;        // index in Report::bands()
    double top = 0;      // millimetres from the top of the printable area
    int firstLine = 0;   // the part's first line of the band's multi-line text
    int lineCount = -1;  // its number of lines; -1 for a band printed whole
};
using Page = QList<Placement>;

// A split band is cut between lines, a band that does not split moves whole
// to the next page, the report title stands only on the first page.
QList<Page> paginate(const Report &report);

// Draws one page; the painter's origin is the printable area's top-left corner
// and `dotsPerMm` its scale. False when a picture could not be prepared.
bool drawPage(QPainter &painter, const Report &report, const Page &page, double dotsPerMm);

// Told after each page is drawn how many of how many are; false stops the drawing.
using Progress = std::function<bool(int drawn, int pages)>;

// Draws every page on a device already set up with the report's page layout.
// False when the device cannot be painted on, a page fails or `progress`
// stopped it.
bool paint(const Report &report, QPagedPaintDevice &device, const Progress &progress = {});

// The part of `text` that fits in `width` device dots with the painter's font:
// a longer text is cut at the box's edge, no character drawn in part.
QString cutToWidth(const QPainter &painter, const QString &text, double width);
}  // namespace ReportPainter
