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
};

// Reads a source record by record with libcsv (RFC 4180 quoting: a quoted
// cell may hold the delimiter, doubled quotes and line breaks). Blank lines
// are skipped; spaces around an unquoted cell are dropped.
class CsvReader {
public:
    CsvReader(const CsvSource &source, char delimiter);
    ~CsvReader();
    CsvReader(const CsvReader &) = delete;
    CsvReader &operator=(const CsvReader &) = delete;

    // The next record; false when the file has no more.
    bool next(CsvRecord &record);

private:
    static void onField(void *data, size_t size, void *self);
    static void onRecordEnd(int terminator, void *self);
    void field(const char *data, qsizetype size);
    void recordEnd(int terminator);
    void feed();

    CsvSource m_source;
    std::unique_ptr<csv_parser> m_parser;
    qint64 m_offset = 0;
    bool m_finished = false;
    std::deque<CsvRecord> m_ready;
    CsvRecord m_current;
    bool m_inRecord = false;
    int m_linesEnded = 0;
    bool m_afterCarriageReturn = false;
};
