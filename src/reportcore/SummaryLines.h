#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdlib>
#include <memory>
#include <vector>

// The lines of a summary list, held compactly as Windows-1252 bytes (half the
// size of the same text in UTF-16) in a few large buffers, in list order once sorted.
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
    // The same sort, with `carried` (one value a line, in the lines' order,
    // as their card numbers) put in the new order of the lines.
    void sort(std::vector<qint64> &carried);

    // The row of the first line from `start` on, going round past the end,
    // that contains `needle` with A-Z folded; `start` itself is tested first
    // when `testStartFirst`, otherwise last. -1 when none does or the needle is empty.
    int findFrom(int start, const QString &needle, bool testStartFirst) const;

    // Bytes held, for the memory budget of large lists.
    qsizetype memoryBytes() const;

private:
    struct Entry {
        quint64 prefix;  // order key of eight bytes while sorting
        quint32 offset;  // within its buffer
        quint16 length;
        quint16 buffer;
    };
    // Allocated once at its full size, never initialised: `used` bytes of it hold lines.
    struct Buffer {
        struct Free {
            void operator()(char *bytes) const { std::free(bytes); }
        };
        std::unique_ptr<char, Free> bytes;
        qsizetype size = 0;
        qsizetype used = 0;
    };
    class Order;
    // Where `length` more bytes of a line go, once added.
    char *roomFor(qsizetype length);
    bool containsFolded(int row, QByteArrayView foldedNeedle) const;

    // Lines are added at the end of the last buffer; joining two lists moves
    // the other's buffers over instead of copying their text.
    std::vector<Buffer> m_buffers;
    std::vector<Entry> m_entries;
};
