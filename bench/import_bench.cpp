// A CSV file imported into a new archive, against the least work any import
// does: libcsv parsing the same bytes and decoding every cell, both from
// memory in the same process; and against that parse followed by writing as
// many bytes as the archive takes, the floor once the disk is counted.
//
//   import_bench [lines] [--rounds N]
//
// Defaults: 1000000 lines, 3 rounds.

#include "ArchiveGenerator.h"
#include "Timing.h"
#include "import/CardImport.h"
#include "import/CsvSource.h"
#include "storage/MemoryReuse.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <csv.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {
constexpr quint32 Seed = 20261217;
// As the import window reads them.
constexpr int BatchRows = CardImport::BatchRows;
// The columns a collector's spreadsheet usually has; all twenty would make a
// million lines larger than a file the import reads.
constexpr TScheda::Field Columns[] = {TScheda::Denominazione, TScheda::Paese,     TScheda::Anno,
                                      TScheda::Serie,         TScheda::Catalogo,  TScheda::Stato,
                                      TScheda::Valore,        TScheda::Tipologia, TScheda::InVendita};

void appendCell(QByteArray &line, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n')) {
        line += bytes;
        return;
    }
    line += '"';
    line += QByteArray(bytes).replace('"', "\"\"");
    line += '"';
}

// A header and one line per generated card, UTF-8, comma-separated, CR LF.
QByteArray generateCsv(int lines)
{
    QByteArray csv;
    csv.reserve(qsizetype(lines) * 400);
    for (const TScheda::Field f : Columns)
        csv += (f == Columns[0] ? "" : ",") + QByteArray("Campo") + QByteArray::number(f);
    csv += "\r\n";
    for (int n = 1; n <= lines; ++n) {
        const TScheda card = ArchiveGenerator::card(Seed, n);
        for (const TScheda::Field f : Columns) {
            if (f != Columns[0])
                csv += ',';
            appendCell(csv, card.text(f));
        }
        csv += "\r\n";
    }
    return csv;
}

struct Parsed {
    QStringList cells;
    qint64 records = 0;
    qint64 characters = 0;
};

// The reference: every cell decoded as the import reads it, each record handed on whole.
qint64 parseAlone(const QByteArray &csv)
{
    csv_parser parser;
    csv_init(&parser, CSV_REPALL_NL);
    Parsed parsed;
    const auto onField = [](void *data, size_t size, void *self) {
        static_cast<Parsed *>(self)->cells.append(QString::fromUtf8(static_cast<const char *>(data), qsizetype(size)));
    };
    const auto onRecord = [](int, void *self) {
        auto *p = static_cast<Parsed *>(self);
        if (p->cells.isEmpty())
            return;
        ++p->records;
        for (const QString &c : std::as_const(p->cells))
            p->characters += c.size();
        p->cells.clear();
    };
    constexpr qsizetype Chunk = 1 << 16;
    for (qsizetype at = 0; at < csv.size(); at += Chunk) {
        const size_t size = size_t(std::min(Chunk, csv.size() - at));
        csv_parse(&parser, csv.constData() + at, size, onField, onRecord, &parsed);
    }
    csv_fini(&parser, onField, onRecord, &parsed);
    csv_free(&parser);
    return parsed.records;
}

// A second reference, with the floor any import has beside the parse: the
// parse, then an archive's worth of records written to the same folder, as
// many bytes as the import writes, in blocks as large as its.
qint64 parseAndWrite(const QByteArray &csv, const QString &path, qint64 records)
{
    const qint64 parsed = parseAlone(csv);
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    const QByteArray batch(qsizetype(BatchRows) * TScheda::RecordSize, ' ');
    for (qint64 written = 0; written < records; written += BatchRows) {
        const qint64 bytes = std::min<qint64>(BatchRows, records - written) * TScheda::RecordSize;
        if (file.write(batch.constData(), bytes) != bytes)
            return -1;
    }
    return file.flush() ? parsed : -1;
}

qint64 importAll(const QByteArray &csv, const QString &archive)
{
    QFile::remove(archive);
    QList<int> fields;
    for (const TScheda::Field f : Columns)
        fields.append(f);
    CardImport job(CsvSource(csv), ',', fields, archive);
    job.setRepeats(CardImport::Repeats::Keep);
    job.prepare();
    while (job.step(BatchRows)) {
    }
    return job.appended();
}
}  // namespace

int main(int argc, char *argv[])
{
    MemoryReuse::keepFreedMemory();  // as the application does
    QCoreApplication app(argc, argv);
    int lines = 1000000;
    int rounds = 3;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i].toInt() > 0)
            lines = args[i].toInt();
    }

    QByteArray csv;
    const double generated = Timing::milliseconds([&] { csv = generateCsv(lines); });
    std::printf("file: %d lines, %.1f MB, generated in %.0f ms\n", lines, csv.size() / 1048576.0, generated);
    QTemporaryDir folder(qEnvironmentVariable("NMT_BENCH_DIR", QDir::tempPath())
                         + QStringLiteral("/import_bench-XXXXXX"));
    const QString archive = folder.filePath(QStringLiteral("Banconote.nmt"));

    qint64 parsed = parseAlone(csv);
    qint64 imported = 0;
    const QString written = folder.filePath(QStringLiteral("records"));
    std::vector<double> parseMs, parseCpuMs;
    std::vector<double> writeMs, writeCpuMs;
    std::vector<double> importMs, importCpuMs;
    // Processor time too: on a shared machine it tells the work from the waiting.
    const auto timed = [](std::vector<double> &wall, std::vector<double> &cpu, const std::function<void()> &work) {
        const std::clock_t start = std::clock();
        wall.push_back(Timing::milliseconds(work));
        cpu.push_back(double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC);
    };
    // Interleaved rounds, so a busy spell of the machine weighs on both alike.
    for (int r = 0; r < rounds; ++r) {
        timed(parseMs, parseCpuMs, [&] { parsed = parseAlone(csv); });
        timed(writeMs, writeCpuMs, [&] { parsed = parseAndWrite(csv, written, lines); });
        QFile::remove(written);
        timed(importMs, importCpuMs, [&] { imported = importAll(csv, archive); });
    }
    const double parse = Timing::median(parseMs);
    const double import = Timing::median(importMs);
    const double parseCpu = Timing::median(parseCpuMs);
    const double importCpu = Timing::median(importCpuMs);
    const double write = Timing::median(writeMs);
    const double writeCpu = Timing::median(writeCpuMs);
    std::printf("records parsed %lld, cards imported %lld, archive %.1f MB\n", parsed, imported,
                QFile(archive).size() / 1048576.0);
    const QByteArray medians = QByteArray("medians of ") + QByteArray::number(rounds) + " rounds";
    std::printf("\n%-32s %8s    %6s  %8s    %6s\n", medians.constData(), "ms", "x parse", "cpu ms", "x parse");
    const auto row = [&](const char *what, double ms, double cpuMs) {
        std::printf("%-32s %8.0f    %6.2f  %8.0f    %6.2f\n", what, ms, ms / parse, cpuMs, cpuMs / parseCpu);
    };
    row("libcsv parse, cells decoded", parse, parseCpu);
    row("parse, records' bytes written", write, writeCpu);
    row("import into a new archive", import, importCpu);
    std::printf("import / (parse, records written): %.2fx elapsed, %.2fx processor time\n", import / write,
                importCpu / writeCpu);
    return parsed == lines + 1 && imported == lines ? 0 : 1;
}
