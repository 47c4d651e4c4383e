#include "CardImport.h"

#include "TArchivio.h"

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
    : m_reader(source, delimiter),
      m_converter(fieldOfColumn),
      m_archivePath(archivePath),
      m_totalLines(lineCount(source.bytes()))
{
}

bool CardImport::step(int rows)
{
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
    QList<ImportProblem> problems;
    int read = 0;
    while (read < rows && m_reader.next(record)) {
        ++read;
        m_linesRead = record.line;
        if (const std::optional<TScheda> card = m_converter.convert(record, problems))
            records.append(card->bytes());
    }
    if (records.isEmpty())
        m_problems.append(problems);
    else
        append(records, problems);
    m_finished = read < rows;
    return !m_finished;
}

void CardImport::append(const QByteArray &records, const QList<ImportProblem> &problems)
{
    TArchivio archive;
    archive.OpenOrCreate(m_archivePath);
    archive.AppendCards(records);
    // Written and synced: the cards count even when closing fails.
    m_appended += records.size() / TScheda::RecordSize;
    // The problems of a batch the archive refused concern no card.
    m_problems.append(problems);
    archive.Close();
}
