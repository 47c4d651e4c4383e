#include "reports/ReportPrinting.h"

#include "reportcore/Report.h"
#include "reportcore/ReportPainter.h"
#include "storage/CheckedFile.h"
#include "ui/Dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QPdfWriter>
#include <QPrinter>

namespace {

QString printToPdf(const Report &report, const QString &path, int resolution)
{
    const QString failure =
        QStringLiteral("Impossibile scrivere il file PDF \"%1\".").arg(QDir::toNativeSeparators(path));
    if (path.isEmpty())
        return QStringLiteral("Non è stato indicato il file PDF da scrivere.");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(resolution);
        pdf.setPageLayout(report.pageLayout());
        pdf.setTitle(report.name());
        pdf.setCreator(report.author());
        if (!ReportPainter::paint(report, pdf))
            return failure;
    }
    return CheckedFile::replace(path, buffer.data()) ? QString() : failure;
}

QString printOnPaper(const Report &report, QPrinter &printer)
{
    const QString name = printer.printerName();
    if (!ReportPainter::paint(report, printer))
        return QStringLiteral("La stampa su \"%1\" non è riuscita.").arg(name);
    return {};
}

}  // namespace

void ReportPrinting::setUp(QPrinter &printer, const Report &report)
{
    printer.setPageLayout(report.pageLayout());
    printer.setFullPage(false);
    printer.setDocName(report.name());
    printer.setCreator(report.author());
}

ReportPrinting::Result ReportPrinting::print(const Report &report, Dialogs &dialogs, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, report);
    if (!dialogs.choosePrinter(parent, printer))
        return {Outcome::Cancelled, {}};
    const QString failure = printOn(report, printer);
    return failure.isEmpty() ? Result{Outcome::Printed, {}} : Result{Outcome::Failed, failure};
}

QString ReportPrinting::printOn(const Report &report, QPrinter &printer)
{
    // The dialog may have offered other paper: the layout's page wins.
    setUp(printer, report);
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printToPdf(report, printer.outputFileName(), printer.resolution());
    return printOnPaper(report, printer);
}
