#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The lines of a summary list, held compactly as Windows-1252 bytes in one
// buffer (half the size of the same text in UTF-16), in list order once sorted.
class SummaryLines {
public:
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    void clear();

    // Appends the summary line of a 3555-byte record.
    void appendLineOf(const char *record);
    void append(QByteArrayView line);
    // Appends every line of `other` after these, in its order.
    void appendAll(SummaryLines &&other);

    QByteArrayView bytes(int row) const;
    QString text(int row) const;

    // Ascending order (and the spare capacity released), comparing whole lines with a-z taken as A-Z and every
    // other character by its Unicode code; lines that compare equal keep their order.
    void sort();

    // The row of the first line from `start` on, going round past the end,
    // that contains `needle` with A-Z folded; `start` itself is tested first
    // when `testStartFirst`, otherwise last. -1 when none does or the needle is empty.
    int findFrom(int start, const QString &needle, bool testStartFirst) const;

    // Bytes held, for the memory budget of large lists.
    qsizetype memoryBytes() const;

private:
    struct Entry {
        quint64 prefix;  // order key of eight bytes while sorting
        quint32 offset;
        quint32 length;
    };
    Entry makeEntry(qsizetype offset, qsizetype length) const;
    static void sortFrom(Entry *begin, Entry *end, quint32 depth, const char *keys);
    bool containsFolded(int row, QByteArrayView foldedNeedle) const;

    QByteArray m_text;
    std::vector<Entry> m_entries;
};
