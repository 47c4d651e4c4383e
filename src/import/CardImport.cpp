#include "import/CardImport.h"

#include "import/ColumnMatcher.h"
#include "storage/TArchivio.h"

#include <algorithm>
#include <limits>

namespace {
// Lines end with LF, CR LF or, in old files, CR alone.
int lineCount(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return 0;
    const qsizetype breaks = std::max(bytes.count('\n'), bytes.count('\r'));
    const bool lastEnds = bytes.endsWith('\n') || bytes.endsWith('\r');
    return int(std::min<qsizetype>(breaks + (lastEnds ? 0 : 1), std::numeric_limits<int>::max()));
}
}  // namespace

CardImport::CardImport(const CsvSource &source, char delimiter, const QList<int> &fieldOfColumn,
                       const QString &archivePath)
    : m_source(source), m_delimiter(delimiter), m_fieldOfColumn(fieldOfColumn), m_reader(source, delimiter),
      m_converter(fieldOfColumn), m_archivePath(archivePath), m_totalLines(lineCount(source.bytes())),
      m_imported(archivePath)
{
    m_reader.setCellLimits(m_converter.cellLimits(), RowConverter::cellLimit(ColumnMatcher::Ignored));
}

void CardImport::prepare(const std::function<bool(qint64, qint64)> &keepGoing)
{
    if (m_prepared)
        return;
    m_prepared = true;
    const qint64 total = m_source.bytes().size();
    bool stopped = false;
    const auto ask = [&](qint64 done) {
        stopped = stopped || (keepGoing && !keepGoing(done, total));
        return !stopped;
    };
    const auto valueColumn = std::find(m_fieldOfColumn.cbegin(), m_fieldOfColumn.cend(), int(TScheda::Valore));
    if (valueColumn != m_fieldOfColumn.cend()) {
        m_converter.setAmounts(AmountColumn::scan(m_source, m_delimiter, int(valueColumn - m_fieldOfColumn.cbegin()),
                                                  RowConverter::cellLimit(TScheda::Valore), ask));
    }
    if (stopped)
        m_finished = true;
}

bool CardImport::step(int rows)
{
    if (m_finished || m_firstLineLeftOut > 0)
        return false;
    prepare();
    if (m_finished)
        return false;
    CsvRecord record;
    if (!m_headerSkipped) {
        m_headerSkipped = true;
        if (!m_reader.next(record)) {
            m_finished = true;
            return false;
        }
    }
    QByteArray records;
    QList<int> lines;  // the line of each card's row
    QList<ImportProblem> problems;
    int read = 0;
    while (read < rows && m_reader.next(record)) {
        ++read;
        m_linesRead = record.line;
        if (const std::optional<TScheda> card = m_converter.convert(record, problems)) {
            records.append(card->bytes());
            lines.append(record.line);
        }
    }
    if (records.isEmpty())
        m_problems.append(problems);
    else
        append(records, lines, problems);
    m_finished = read < rows;
    return !m_finished;
}

void CardImport::append(const QByteArray &records, const QList<int> &lines, const QList<ImportProblem> &problems)
{
    const qint64 written = write(records);
    m_appended += written;
    if (written == lines.size()) {
        m_problems.append(problems);
        return;
    }
    // Rows from the first card left out on concern no card: the user imports them again.
    m_firstLineLeftOut = lines[written];
    for (const ImportProblem &problem : problems) {
        if (problem.line < m_firstLineLeftOut)
            m_problems.append(problem);
    }
    m_problems.append(
        {m_firstLineLeftOut, QStringLiteral("la scheda non è stata scritta nell'archivio: questa riga e le seguenti "
                                            "non sono state importate (schede aggiunte: %1)")
                                 .arg(m_appended)});
    throw ArchiveAccessError();
}

// How many of the records went in; the archive is closed on return, and a
// failure to close it takes nothing away from cards written and synced.
qint64 CardImport::write(const QByteArray &records)
{
    try {
        TArchivio archive;
        archive.OpenOrCreate(m_archivePath);
        const qint64 written = archive.AppendWholeCards(records);
        if (written > 0)
            m_imported.add(archive.position() - written + 1,
                           QByteArrayView(records).first(written * TScheda::RecordSize));
        return written;
    } catch (const ArchiveAccessError &) {
        return 0;
    }
}
