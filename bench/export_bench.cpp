// Export of a large archive: the grid filled from the archive, then the
// spreadsheet file, the CSV file and the Excel workbook written, against the least work any export must do (read
// the archive, decode the shown fields, write their text to a file).
// Prints times, their ratios and the peak memory of each phase.

#include "ArchiveGenerator.h"
#include "reportcore/ExportModel.h"
#include "reports/frmExpCartoline.h"
#include "storage/Cp1252.h"
#include "storage/MemoryReuse.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"
#include "ui/Dialogs.h"
#include "ui/ShellOpener.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr int Cards = 100000;
constexpr quint32 Seed = 20240611;

// Says yes to exporting and no to opening the file, names `saveTarget` in the
// save dialog; any other box is a failure.
class BenchDialogs final : public Dialogs {
public:
    void notice(QWidget *, Icon, const QString &text) override { fail(text); }
    // The answer depends on the opening words of the prompt: a question that starts differently
    // gets no, and does not set failed.
    bool question(QWidget *, const QString &text) override { return text.startsWith(QLatin1String("L'esportazione")); }
    void plain(QWidget *, const QString &text) override { fail(text); }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return saveTarget; }
    QString folderName(QWidget *, const QString &, const QString &) override { return {}; }
    bool choosePrinter(QWidget *, QPrinter &) override { return false; }
    // Set by any unexpected message and never cleared, so main can check it after each export.
    bool failed = false;
    QString saveTarget;

private:
    // Prints the message instead of showing a box, which would wait for a click that nobody gives.
    void fail(const QString &text)
    {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        failed = true;
    }
};

class NoShell final : public ShellOpener {
public:
    void open(const QString &) override {}
};

// A line of /proc/self/status in kB ("VmHWM", "VmRSS"); 0 elsewhere.
qint64 statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // The colon makes the whole key match, not just the start of a longer one.
    const QByteArray prefix = QByteArray(key) + ':';
    // Files under /proc report a size of zero, so the text is read whole and then split. A line
    // "VmHWM:   1234 kB" loses its prefix, is trimmed to "1234 kB" and gives 1234.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Lets the next VmHWM measure one phase alone (Linux: clear_refs "5").
void resetPeak()
{
    // The peak falls back to the memory resident now, not to zero, so each phase's figure includes
    // what earlier phases still hold. Where the file cannot be opened, the peak goes on covering
    // the whole run.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The reference: read all cards in blocks, decode the 21 shown fields and
// write their text to a file. Returns the bytes of text written.
qint64 readDecodeWrite(const QString &archivePath, const QString &outPath)
{
    // Closed when the function returns, so writing out its buffer falls inside the time the caller
    // measures.
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return -1;
    qint64 written = 0;
    TArchivio archive;
    archive.OpenOrCreate(archivePath);
    while (!archive.AtEnd()) {
        const QByteArray block = archive.ReadBlock(256);
        QByteArray text;
        // Steps through the block one fixed-size record at a time; a block holds up to 256 cards.
        for (qsizetype at = 0; at < block.size(); at += TScheda::RecordSize) {
            const TScheda card(block.mid(at, TScheda::RecordSize));
            // InVendita is included as the last shown field. The texts follow one another with no
            // separator, so the byte count is that of the text alone.
            for (int f = 0; f <= TScheda::InVendita; ++f)
                text += Cp1252::encode(card.text(TScheda::Field(f)));
        }
        written += out.write(text);
    }
    archive.Close();
    return written;
}

void report(const char *what, qint64 ms, qint64 referenceMs, qint64 peakKb)
{
    // A ratio of 2.00 means twice the reference time. A reference too short to register as a
    // millisecond prints 0.00 instead of dividing by zero.
    std::printf("%-34s %8lld ms  %6.2f x reference  peak %8lld kB\n", what, qlonglong(ms),
                referenceMs > 0 ? double(ms) / double(referenceMs) : 0.0, qlonglong(peakKb));
}

}  // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();  // as the application does
    // Must come before QApplication, which picks its platform when constructed. A value already
    // set is kept, so the window can also be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("Benchmark.nmt"));
    if (!dir.isValid() || !ArchiveGenerator::generateArchive(archivePath, Cards, Seed)) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 1;
    }
    std::printf("archive: %d cards, %lld bytes\n", Cards, qlonglong(QFileInfo(archivePath).size()));
    // Taken before the reference pass, so the growth printed later also counts what that pass
    // leaves resident.
    const qint64 startRssKb = statusKb("VmRSS");

    QElapsedTimer clock;
    resetPeak();
    clock.start();
    const qint64 textBytes = readDecodeWrite(archivePath, dir.filePath(QStringLiteral("reference.txt")));
    // Read before the memory figure, so that parsing /proc is not timed.
    const qint64 referenceMs = clock.elapsed();
    const qint64 referencePeakKb = statusKb("VmHWM");
    std::printf("shown text: %lld bytes (Windows-1252)\n", qlonglong(textBytes));
    report("reference: read, decode, write", referenceMs, referenceMs, referencePeakKb);

    // Declared before the window so that they outlive it: the context holds their addresses.
    BenchDialogs dialogs;
    NoShell shell;
    const AppContext context{dir.path() + QLatin1Char('/'), &dialogs, &shell};
    frmExpCartoline window(context, archivePath, nullptr);

    resetPeak();
    clock.restart();
    window.show();
    // The grid and the buttons are found by object name, so these strings must match the names set
    // in the window.
    auto *grid = window.findChild<QTableView *>(QStringLiteral("grdRecords"));
    // Going to the last row and then running the pending events brings layout and painting into
    // the measured time.
    grid->scrollToBottom();
    QApplication::processEvents();
    const qint64 fillMs = clock.elapsed();
    const qint64 fillPeakKb = statusKb("VmHWM");
    report("window shown, grid filled", fillMs, referenceMs, fillPeakKb);

    resetPeak();
    clock.restart();
    // click() emits its signal before it returns, so directly connected slots have finished when
    // the clock is read.
    window.findChild<QAbstractButton *>(QStringLiteral("cmdEsporta"))->click();
    const qint64 exportMs = clock.elapsed();
    const qint64 exportPeakKb = statusKb("VmHWM");
    report("export file written", exportMs, referenceMs, exportPeakKb);

    // A missing file has size 0 here, which the check below turns into a failure.
    const qint64 fileBytes = QFileInfo(dir.filePath(QStringLiteral("Archivio_Banconote.xls"))).size();
    std::printf("rows in grid: %d, export file: %lld bytes\n", grid->model()->rowCount(), qlonglong(fileBytes));
    std::printf("grid text store: %lld kB for %lld kB of text; resident growth with the window: %lld kB\n",
                qlonglong(window.model()->textBytes() / 1024), qlonglong(textBytes / 1024),
                qlonglong(statusKb("VmRSS") - startRssKb));
    // The spreadsheet wraps the text in its own format, so a file no larger than the bare text
    // means that rows or fields were lost.
    if (dialogs.failed || grid->model()->rowCount() != Cards || fileBytes <= textBytes)
        return 1;

    struct ChosenFile {
        const char *button;
        const char *name;
        const char *what;
    };
    for (const ChosenFile &format : {ChosenFile{"cmdEsportaCsv", "Elenco.csv", "CSV file written"},
                                     ChosenFile{"cmdEsportaExcel", "Elenco.xlsx", "Excel workbook written"}}) {
        // Set before the click, because the save dialog returns it during the export.
        dialogs.saveTarget = dir.filePath(QLatin1String(format.name));
        resetPeak();
        clock.restart();
        window.findChild<QAbstractButton *>(QLatin1String(format.button))->click();
        const qint64 ms = clock.elapsed();
        report(format.what, ms, referenceMs, statusKb("VmHWM"));
        // The folder is new and the name not used before, so a size above zero shows that this
        // export wrote the file.
        const qint64 bytes = QFileInfo(dialogs.saveTarget).size();
        std::printf("%s: %lld bytes\n", format.name, qlonglong(bytes));
        if (dialogs.failed || bytes <= 0)
            return 1;
    }
    return 0;
}
