// A spreadsheet file: any bytes are read with every delimiter without a
// crash, records start on growing lines, cells written back with RFC 4180
// quoting read back as they were, and every row becomes a whole card.

#include "FuzzReference.h"
#include "import/CsvReader.h"
#include "import/CsvSource.h"
#include "import/RowConverter.h"
#include "storage/TScheda.h"

#include <cstdint>

namespace {
using namespace FuzzReference;

// Every cell quoted, quotes doubled, records ended by CR LF: the plainest RFC 4180.
QByteArray quotedFile(const QList<CsvRecord> &records, char delimiter)
{
    QByteArray file;
    for (const CsvRecord &record : records) {
        for (qsizetype c = 0; c < record.cells.size(); ++c) {
            if (c > 0)
                file += delimiter;
            file += '"' + record.cells[c].toUtf8().replace('"', "\"\"") + '"';
        }
        file += "\r\n";
    }
    return file;
}

QList<CsvRecord> readAll(const CsvSource &source, char delimiter)
{
    CsvReader reader(source, delimiter);
    QList<CsvRecord> records;
    CsvRecord record;
    int lastLine = 0;
    while (reader.next(record)) {
        check(record.line > lastLine, "each record starts on a later line");
        check(!record.cells.isEmpty(), "a record has a cell");
        lastLine = record.line;
        records.append(record);
    }
    return records;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CsvSource source(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    source.detectDelimiter();
    for (char delimiter : CsvSource::Delimiters) {
        const QList<CsvRecord> records = readAll(source, delimiter);

        // The first columns fill the fields in record order, the rest are left out.
        QList<int> fields;
        for (qsizetype c = 0; c < (records.isEmpty() ? 0 : records.first().cells.size()); ++c)
            fields.append(c < TScheda::InVendita + 1 ? int(c) : -1);
        const RowConverter converter(fields);
        TScheda reused;
        for (const CsvRecord &record : records) {
            QList<ImportProblem> problems;
            TScheda card;
            const bool made = converter.convert(record, card, problems);
            check(card.bytes().size() == TScheda::RecordSize, "a card is one whole record");
            for (const ImportProblem &problem : problems)
                check(problem.line == record.line, "a problem names its row's line");
            QList<ImportProblem> again;
            check(converter.convert(record, reused, again) == made && (!made || reused.bytes() == card.bytes()),
                  "a card made over the one before is the same card");
        }

        const QList<CsvRecord> again = readAll(CsvSource(quotedFile(records, delimiter)), delimiter);
        check(again.size() == records.size(), "quoted records read back as many");
        for (qsizetype r = 0; r < records.size(); ++r)
            check(again[r].cells == records[r].cells, "quoted cells read back as they were");
    }
    return 0;
}
