/*
 * Prints a report either on paper or into a PDF file and tells printed, cancelled and failed
 * apart. print asks for the printer and passes it to printOn, which applies the report's layout
 * again and chooses the route by the printer's output format. The PDF route writes through a
 * buffering stream into a file that counts only once committed; the paper route paints on the
 * printer and aborts the job when the progress says stop.
 */
#include "reports/ReportPrinting.h"

#include "reportcore/Report.h"
#include "storage/CheckedFile.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QIODevice>
#include <QPdfWriter>
#include <QPrinter>

namespace {

using ReportPrinting::Outcome;
using ReportPrinting::Result;

// The PDF engine's many small writes gathered into large ones for the
// checked file, which writes unbuffered; the file stays uncommitted.
class CheckedStream : public QIODevice {
public:
    explicit CheckedStream(CheckedFile &file) : m_file(file) { open(QIODevice::WriteOnly); }

    bool isSequential() const override { return true; }
    bool flushAll()
    {
        // A failure sticks: later calls skip the write, so no data can follow a gap in the file.
        m_failed = m_failed || !m_file.write(m_pending);
        m_pending.clear();
        return !m_failed;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_failed)
            return -1;
        m_pending.append(data, length);
        // Writes out once 1 << 20 = 1048576 bytes have gathered; the rest waits for the final
        // flushAll.
        if (m_pending.size() >= ChunkBytes && !flushAll())
            return -1;
        return length;
    }

private:
    static constexpr qsizetype ChunkBytes = 1 << 20;
    CheckedFile &m_file;
    QByteArray m_pending;
    bool m_failed = false;
};

// Wraps the caller's progress so that a stop it asks for is told apart from a failure.
ReportPainter::Progress watched(const ReportPainter::Progress &progress, bool &cancelled)
{
    // With no progress given the result is empty as well, as a wrapper would end up calling an
    // empty function.
    if (!progress)
        return {};
    // Holds both by reference, so they must outlive the returned function; printToPdf uses it only
    // during paint.
    return [&progress, &cancelled](int drawn, int pages) {
        cancelled = !progress(drawn, pages);
        return !cancelled;
    };
}

Result printToPdf(const Report &report, const QString &path, int resolution, const ReportPainter::Progress &progress)
{
    const Result failure{
        Outcome::Failed,
        QStringLiteral("Impossibile scrivere il file PDF \"%1\".").arg(QDir::toNativeSeparators(path))};
    if (path.isEmpty())
        return {Outcome::Failed, QStringLiteral("Non è stato indicato il file PDF da scrivere.")};
    CheckedFile file(path);
    if (!file.open())
        return failure;
    CheckedStream stream(file);
    bool cancelled = false;
    bool drawn = false;
    {
        // The block ends the writer before the last flush, so whatever it still writes on
        // destruction reaches the stream first.
        QPdfWriter pdf(&stream);
        pdf.setResolution(resolution);
        pdf.setPageLayout(report.pageLayout());
        pdf.setTitle(report.name());
        pdf.setCreator(report.author());
        drawn = ReportPainter::paint(report, pdf, watched(progress, cancelled));
    }
    // Tested before drawn, since a stopped drawing could otherwise be reported as a failure.
    if (cancelled)
        return {Outcome::Cancelled, {}};  // the file is dropped uncommitted
    // The order matters: commit is reached only when the pages are drawn and the buffer is
    // written.
    if (!drawn || !stream.flushAll() || !file.commit())
        return failure;
    return {Outcome::Printed, {}};
}

Result printOnPaper(const Report &report, QPrinter &printer, const ReportPainter::Progress &progress)
{
    const QString name = printer.printerName();
    bool cancelled = false;
    ReportPainter::Progress aborting;
    if (progress) {
        // Aborted while the job is still open: once ended, it would go to the printer.
        aborting = [&](int drawn, int pages) {
            if (progress(drawn, pages))
                return true;
            cancelled = true;
            printer.abort();
            return false;
        };
    }
    if (!ReportPainter::paint(report, printer, aborting)) {
        if (cancelled)
            return {Outcome::Cancelled, {}};
        return {Outcome::Failed, QStringLiteral("La stampa su \"%1\" non è riuscita.").arg(name)};
    }
    return {Outcome::Printed, {}};
}

}  // namespace

void ReportPrinting::setUp(QPrinter &printer, const Report &report)
{
    printer.setPageLayout(report.pageLayout());
    printer.setFullPage(false);
    printer.setDocName(report.name());
    printer.setCreator(report.author());
}

ReportPrinting::Result ReportPrinting::print(const Report &report, Dialogs &dialogs, QWidget *parent,
                                             const ReportPainter::Progress &progress)
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, report);
    if (!dialogs.choosePrinter(parent, printer))
        return {Outcome::Cancelled, {}};
    return printOn(report, printer, progress);
}

ReportPrinting::Result ReportPrinting::printOn(const Report &report, QPrinter &printer,
                                               const ReportPainter::Progress &progress)
{
    // The dialog may have offered other paper: the layout's page wins.
    setUp(printer, report);
    // For a PDF the printer only supplies path and resolution; QPdfWriter does the drawing, so the
    // file can be dropped on a stop.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printToPdf(report, printer.outputFileName(), printer.resolution(), progress);
    return printOnPaper(report, printer, progress);
}

QString ReportPrinting::printOn(const Report &report, QPrinter &printer)
{
    // Empty when printed; without a progress the outcome cannot be a cancelled one.
    return printOn(report, printer, {}).failure;
}
