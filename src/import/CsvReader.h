#pragma once

#include "import/CsvSource.h"

#include <QStringList>
#include <deque>
#include <memory>

struct csv_parser;

// One record of the file: the line it starts on (1 for the first) and its cells.
struct CsvRecord {
    int line = 0;
    QStringList cells;
    // The cells (by their place in `cells`) cut short while read, with more than blanks past the cut.
    QList<int> cutCells;

    bool wasCut(qsizetype column) const { return cutCells.contains(int(column)); }
};

// Reads a source record by record with libcsv (RFC 4180 quoting: a quoted
// cell may hold the delimiter, doubled quotes and line breaks). Blank lines
// are skipped; spaces around an unquoted cell are dropped. A cell is kept
// only up to a limit as it is read, so that no cell costs more than what is
// done with it, however large it is in the file.
class CsvReader {
public:
    // Characters of a cell kept unless the reader is told otherwise: more than
    // twice the largest card field, so that a cell whose line breaks each
    // become a space still overflows its field when it should.
    static constexpr int DefaultCellLimit = 1024;

    CsvReader(const CsvSource &source, char delimiter);
    ~CsvReader();
    CsvReader(const CsvReader &) = delete;
    CsvReader &operator=(const CsvReader &) = delete;

    // The next record; false when the file has no more.
    bool next(CsvRecord &record);

    // A cell longer than its column's limit keeps that many characters after
    // its leading blanks: `limits[c]` for column c, `others` for the columns
    // after them.
    void setCellLimits(const QList<int> &limits, int others);
    // Keeps the cells of `column` alone, for a reading that wants no other:
    // a record's cells then hold that one cell, or none when the record is
    // shorter, and the rest are only counted.
    void keepOnlyColumn(int column) { m_onlyColumn = column; }

private:
    static void onField(void *data, size_t size, void *self);
    static void onRecordEnd(int terminator, void *self);
    void field(const char *data, qsizetype size);
    void recordEnd(int terminator);
    void feed();
    QString cell(const char *data, qsizetype size, int limit, bool &cut) const;

    CsvSource m_source;
    std::unique_ptr<csv_parser> m_parser;
    qint64 m_offset = 0;
    bool m_finished = false;
    std::deque<CsvRecord> m_ready;
    CsvRecord m_current;
    bool m_inRecord = false;
    int m_linesEnded = 0;
    bool m_afterCarriageReturn = false;
    QList<int> m_limits;
    int m_otherLimit = DefaultCellLimit;
    int m_onlyColumn = -1;
    int m_column = 0;  // of the next cell of the record
};
