#pragma once

#include "reportcore/ReportPainter.h"

#include <QString>

class Dialogs;
class QPrinter;
class QWidget;
class Report;

// Sends a report to paper or to a PDF file.
namespace ReportPrinting {
enum class Outcome { Printed, Cancelled, Failed };
struct Result {
    Outcome outcome;
    QString failure;  // the failure's own text, for Failed
};

// A printer set up for the report: A4 in the layout's orientation, its
// margins, its name as the document name and its author as the creator.
void setUp(QPrinter &printer, const Report &report);

// Shows the print dialog and prints on what the user chose there; a
// cancelled dialog prints nothing. `progress` hears of every page drawn and
// may cancel the print: a cancelled PDF file is never written.
Result print(const Report &report, Dialogs &dialogs, QWidget *parent, const ReportPainter::Progress &progress = {});

// Prints on a printer already chosen. PDF output is written through the
// checked file routine as it is drawn, so a failed, cancelled or partial
// file never replaces an old one.
Result printOn(const Report &report, QPrinter &printer, const ReportPainter::Progress &progress);
// The same without progress: empty on success, the failure's text otherwise.
QString printOn(const Report &report, QPrinter &printer);
}  // namespace ReportPrinting
