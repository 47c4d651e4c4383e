#pragma once

#include "import/CsvReader.h"
#include "import/ImportedCards.h"
#include "import/RowConverter.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <algorithm>
#include <functional>

// Appends the cards of a file to an archive a batch of rows at a time, so that
// a window can show the progress and stop between two batches; the cards of
// the batches done stay in the archive. The first record is the header.
class CardImport {
public:
    // What becomes of rows whose card the archive holds already (the same
    // text in every field a file fills).
    enum class Repeats { Ask, Skip, Keep };

    // Rows a window appends at once: 3.5 MB of cards written and synced
    // together, still little enough for a stop to be felt at once.
    static constexpr int BatchRows = 1024;

    CardImport(const CsvSource &source, char delimiter, const QList<int> &fieldOfColumn, const QString &archivePath);
    ~CardImport();
    CardImport(const CardImport &) = delete;
    CardImport &operator=(const CardImport &) = delete;

    // Reads the archive's cards before the first card is made, to know rows
    // that repeat one, unless repeats are kept; step() does it first when
    // nobody did. `keepGoing` is told the bytes read out of those to read now
    // and then; false stops it, and the import then ends with nothing done.
    // (The value column is read through at its first ambiguous amount, to
    // read them all as the rest of the column.)
    void prepare(const std::function<bool(qint64 done, qint64 total)> &keepGoing = {});

    // Reads up to `rows` more rows and appends their cards under one append
    // lock; false once the file is read through. `rows` is the same at every
    // step: the next batch, as large, is read while this one is written. An archive failure ends the
    // import and throws ArchiveAccessError: the cards written whole before it
    // stay and count, and the problems name the first row left out.
    // While repeats are asked about, a batch holding one appends nothing and
    // waits: asking() is then true until setRepeats() answers, and the next
    // step appends that batch as answered.
    bool step(int rows);

    void setRepeats(Repeats repeats) { m_repeats = repeats; }
    bool asking() const { return m_asking; }
    // The first row met that repeats a card, and that card's number.
    int firstRepeatLine() const { return m_firstRepeatLine; }
    qint64 firstRepeatedCard() const { return m_firstRepeatedCard; }

    bool finished() const { return m_finished; }
    qint64 appended() const { return m_appended; }
    const QList<ImportProblem> &problems() const { return m_problems; }
    // After an archive failure, the line of the first row whose card did not go
    // in: it and the rows after it are for the user to import again.
    int firstLineLeftOut() const { return m_firstLineLeftOut; }
    // Lines of the file read so far, out of totalLines(), for a progress bar.
    int linesRead() const { return m_finished ? m_totalLines : m_linesRead; }
    int totalLines() const { return m_totalLines; }
    // The cards appended so far, to take them back.
    const ImportedCards &imported() const { return m_imported; }

private:
    struct Row {
        int line;
        qint64 repeats;  // the number of the card it repeats, 0 for none
    };
    // The rows of a batch read and not yet appended: the card of rows[i] is
    // the i-th record of `records`.
    struct Batch {
        QList<Row> rows;
        QByteArray records;
        QList<ImportProblem> problems;
        int lastLine = 0;
        bool last = false;

        // The first of its rows that repeats a card, or none.
        const Row *firstRepeat() const
        {
            const auto row = std::find_if(rows.cbegin(), rows.cend(), [](const Row &r) { return r.repeats > 0; });
            return row == rows.cend() ? nullptr : &*row;
        }
    };

    // Touches the reader and the converter alone, so that it can read the
    // next batch on another thread while this one is written.
    Batch readBatch(int rows);
    void takeBatch(int rows);
    void indexArchive(const std::function<bool(qint64)> &keepGoing);
    static QByteArray likeness(const char *record);
    void append(const QByteArray &records, const QList<int> &lines, const QList<ImportProblem> &problems);
    qint64 write(const QByteArray &records);

    QList<int> m_fieldOfColumn;
    CsvReader m_reader;
    RowConverter m_converter;
    QString m_archivePath;
    bool m_prepared = false;
    bool m_headerSkipped = false;
    bool m_finished = false;
    qint64 m_appended = 0;
    int m_linesRead = 0;
    int m_totalLines = 0;
    int m_firstLineLeftOut = 0;
    QList<ImportProblem> m_problems;
    Repeats m_repeats = Repeats::Keep;
    bool m_asking = false;
    int m_firstRepeatLine = 0;
    qint64 m_firstRepeatedCard = 0;
    // The archive's cards before the import, by what they hold.
    QHash<QByteArray, qint64> m_archiveCards;
    Batch m_batch;
    bool m_batchRead = false;
    ImportedCards m_imported;
    // The batch after m_batch, being read while m_batch is written.
    QFuture<Batch> m_next;
    bool m_readingAhead = false;
    QThreadPool m_reading;
};
