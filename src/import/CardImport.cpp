#include "import/CardImport.h"

#include "import/ColumnMatcher.h"
#include "storage/TArchivio.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QPromise>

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

QString repeatText(qint64 card)
{
    return QStringLiteral("la riga è uguale alla scheda %1 già presente nell'archivio e non è stata importata")
        .arg(card);
}
}  // namespace

CardImport::CardImport(const CsvSource &source, char delimiter, const QList<int> &fieldOfColumn,
                       const QString &archivePath)
    : m_fieldOfColumn(fieldOfColumn), m_reader(source, delimiter), m_converter(fieldOfColumn),
      m_archivePath(archivePath), m_totalLines(lineCount(source.bytes())), m_imported(archivePath)
{
    m_reader.setCellLimits(m_converter.cellLimits(), RowConverter::cellLimit(ColumnMatcher::Ignored));
    const auto valueColumn = std::find(m_fieldOfColumn.cbegin(), m_fieldOfColumn.cend(), int(TScheda::Valore));
    if (valueColumn != m_fieldOfColumn.cend()) {
        m_converter.setAmounts([source, delimiter, column = int(valueColumn - m_fieldOfColumn.cbegin())] {
            return AmountColumn::scan(source, delimiter, column, RowConverter::cellLimit(TScheda::Valore));
        });
    }
    m_reading.setMaxThreadCount(1);
}

CardImport::~CardImport()
{
    // The batch being read uses the reader.
    m_reading.waitForDone();
}

void CardImport::prepare(const std::function<bool(qint64, qint64)> &keepGoing)
{
    if (m_prepared)
        return;
    m_prepared = true;
    const qint64 archiveBytes = m_repeats == Repeats::Keep ? 0 : QFileInfo(m_archivePath).size();
    bool stopped = false;
    if (archiveBytes > 0) {
        indexArchive([&](qint64 done) {
            stopped = keepGoing && !keepGoing(done, archiveBytes);
            return !stopped;
        });
    }
    if (stopped)
        m_finished = true;
}

// What a card holds in the fields a file fills.
QByteArray CardImport::likeness(const char *record)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int f = 0; f < ColumnMatcher::ImportableFields; ++f) {
        const auto field = TScheda::Field(f);
        // Anything but "Sì" shows as not for sale.
        if (field == TScheda::InVendita) {
            hash.addData(TScheda::fieldBytes(record, field) == QByteArrayView("S\xEC") ? "1" : "0");
            continue;
        }
        hash.addData(TScheda::fieldBytes(record, field));
        hash.addData(QByteArrayView("\0", 1));
    }
    return hash.result();
}

void CardImport::indexArchive(const std::function<bool(qint64)> &keepGoing)
{
    constexpr qint64 BlockCards = 1024;
    // A missing or unreadable archive has no cards to repeat; writing to it
    // will tell what is wrong.
    TArchivio archive;
    try {
        archive.OpenForReading(m_archivePath);
    } catch (const ArchiveAccessError &error) {
        if (error.cause() != ArchiveAccessError::Cause::PendingRewrite)
            return;
        // A save cut short is completed, as any program that writes does first.
        archive.OpenOrCreate(m_archivePath);
    }
    for (qint64 n = 1;;) {
        const QByteArray block = archive.ReadBlock(BlockCards);
        if (block.isEmpty())
            break;
        for (qsizetype at = 0; at < block.size(); at += TScheda::RecordSize, ++n)
            m_archiveCards.insert(likeness(block.constData() + at), n);
        if (keepGoing && !keepGoing(n * TScheda::RecordSize))
            break;
    }
}

CardImport::Batch CardImport::readBatch(int rows)
{
    Batch batch;
    batch.records.reserve(qsizetype(rows) * TScheda::RecordSize);
    CsvRecord record;
    TScheda card;
    if (!m_headerSkipped) {
        m_headerSkipped = true;
        if (!m_reader.next(record)) {
            batch.last = true;
            return batch;
        }
    }
    int read = 0;
    while (read < rows && m_reader.next(record)) {
        ++read;
        batch.lastLine = record.line;
        if (m_converter.convert(record, card, batch.problems)) {
            const qint64 repeats =
                m_archiveCards.isEmpty() ? 0 : m_archiveCards.value(likeness(card.bytes().constData()), 0);
            batch.rows.append({record.line, repeats});
            batch.records.append(card.bytes());
        }
    }
    batch.last = read < rows;
    return batch;
}

// The batch read ahead when there is one, and the reading of the next begun.
void CardImport::takeBatch(int rows)
{
    m_batch = m_readingAhead ? m_next.takeResult() : readBatch(rows);
    m_readingAhead = false;
    if (m_batch.lastLine > 0)
        m_linesRead = m_batch.lastLine;
    const Row *repeat = m_batch.firstRepeat();
    if (repeat && m_firstRepeatLine == 0) {
        m_firstRepeatLine = repeat->line;
        m_firstRepeatedCard = repeat->repeats;
    }
    if (m_batch.last)
        return;
    // Shared, as a pool's task is copied; a failure reaches the step that takes the batch.
    const auto promise = std::make_shared<QPromise<Batch>>();
    m_next = promise->future();
    m_readingAhead = true;
    promise->start();
    m_reading.start([this, rows, promise] {
        try {
            promise->addResult(readBatch(rows));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
}

bool CardImport::step(int rows)
{
    if (m_finished || m_firstLineLeftOut > 0)
        return false;
    prepare();
    if (m_finished)
        return false;
    if (!m_batchRead) {
        takeBatch(rows);
        m_batchRead = true;
    }
    const bool repeats = m_batch.firstRepeat() != nullptr;
    m_asking = repeats && m_repeats == Repeats::Ask;
    if (m_asking)
        return true;
    m_batchRead = false;

    const bool skipping = repeats && m_repeats == Repeats::Skip;
    // Most batches go in whole, as they were read.
    QByteArray records = skipping ? QByteArray() : m_batch.records;
    QList<int> lines;  // the line of each card's row
    QList<ImportProblem> problems = m_batch.problems;
    for (qsizetype r = 0; r < m_batch.rows.size(); ++r) {
        const Row &row = m_batch.rows[r];
        if (skipping && row.repeats > 0) {
            // What was wrong with a row left out no longer matters.
            problems.removeIf([&](const ImportProblem &p) { return p.line == row.line; });
            problems.append({row.line, repeatText(row.repeats)});
            continue;
        }
        if (skipping)
            records.append(m_batch.records.sliced(r * TScheda::RecordSize, TScheda::RecordSize));
        lines.append(row.line);
    }
    std::stable_sort(problems.begin(), problems.end(),
                     [](const ImportProblem &a, const ImportProblem &b) { return a.line < b.line; });
    const bool last = m_batch.last;
    m_batch = Batch();
    if (records.isEmpty())
        m_problems.append(problems);
    else
        append(records, lines, problems);
    m_finished = last;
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
