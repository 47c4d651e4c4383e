#include "SummaryLines.h"

#include "CardSummary.h"
#include "Cp1252.h"
#include "TextRules.h"

#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

// Below this a second thread costs more than it saves.
constexpr size_t LinesWorthASecondThread = 8192;

// Order weight of each Windows-1252 byte: the rank of its character's code
// after folding a-z to A-Z, so byte comparison gives the Unicode order
// (the code page does not follow Unicode order above 0x7F).
const std::array<quint8, 256> &orderWeights()
{
    static const std::array<quint8, 256> weights = [] {
        std::array<char16_t, 256> folded{};
        for (int b = 0; b < 256; ++b)
            folded[b] = Cp1252::decodeByte(static_cast<unsigned char>(TextRules::foldAZ(char(b)))).unicode();
        std::array<char16_t, 256> sorted = folded;
        std::sort(sorted.begin(), sorted.end());
        const auto last = std::unique(sorted.begin(), sorted.end());
        std::array<quint8, 256> w{};
        for (int b = 0; b < 256; ++b)
            w[b] = quint8(std::lower_bound(sorted.begin(), last, folded[b]) - sorted.begin());
        return w;
    }();
    return weights;
}

quint8 weight(char c)
{
    return orderWeights()[static_cast<unsigned char>(c)];
}

// Encodes and folds a find text; false when a character is outside the code
// page (no line can contain it, as every line is Windows-1252).
bool foldedBytes(const QString &text, QByteArray &out)
{
    out = Cp1252::encode(text);
    if (Cp1252::decode(out) != text)
        return false;
    for (char &c : out)
        c = TextRules::foldAZ(c);
    return true;
}

}  // namespace

void SummaryLines::clear()
{
    m_text = QByteArray();
    m_entries = std::vector<Entry>();
}

SummaryLines::Entry SummaryLines::makeEntry(qsizetype offset, qsizetype length) const
{
    quint64 prefix = 0;
    for (int i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < length ? weight(m_text[offset + i]) : 0u);
    return {prefix, quint32(offset), quint32(length)};
}

void SummaryLines::appendLineOf(const char *record)
{
    const qsizetype offset = m_text.size();
    CardSummary::appendLine(record, m_text);
    m_entries.push_back(makeEntry(offset, m_text.size() - offset));
}

void SummaryLines::append(QByteArrayView line)
{
    const qsizetype offset = m_text.size();
    m_text.append(line);
    m_entries.push_back(makeEntry(offset, line.size()));
}

QByteArrayView SummaryLines::bytes(int row) const
{
    const Entry &e = m_entries[row];
    return QByteArrayView(m_text.constData() + e.offset, e.length);
}

QString SummaryLines::text(int row) const
{
    return Cp1252::decode(bytes(row));
}

void SummaryLines::appendAll(SummaryLines &&other)
{
    if (isEmpty()) {
        *this = std::move(other);
        return;
    }
    const quint32 shift = quint32(m_text.size());
    m_text.append(other.m_text);
    m_entries.reserve(m_entries.size() + other.m_entries.size());
    for (Entry e : other.m_entries) {
        e.offset += shift;
        m_entries.push_back(e);
    }
    other.clear();
}

namespace {

// The order key of eight weights of a line from `depth` on, zero past its end.
quint64 keyAt(const char *keys, quint32 offset, quint32 length, quint32 depth)
{
    quint64 key = 0;
    for (quint32 i = depth; i < depth + 8; ++i)
        key = (key << 8) | (i < length ? quint8(keys[offset + i]) : 0u);
    return key;
}

}  // namespace

// Sorts entries whose first `depth` weights are all equal, eight weights a
// round: each round touches every line once in order instead of comparing
// long shared beginnings again and again.
void SummaryLines::sortFrom(Entry *begin, Entry *end, quint32 depth, const char *keys)
{
    while (end - begin > 1) {
        quint32 longest = 0;
        for (Entry *e = begin; e != end; ++e) {
            e->prefix = keyAt(keys, e->offset, e->length, depth);
            longest = std::max(longest, e->length);
        }
        if (depth >= longest) {
            // Equal weights to the end: the shorter line first, equal lines in the order they were added.
            std::sort(begin, end, [](const Entry &a, const Entry &b) {
                return a.length != b.length ? a.length < b.length : a.offset < b.offset;
            });
            return;
        }
        std::sort(begin, end, [](const Entry &a, const Entry &b) { return a.prefix < b.prefix; });
        Entry *run = begin;
        while (run != end) {
            Entry *runEnd = run + 1;
            while (runEnd != end && runEnd->prefix == run->prefix)
                ++runEnd;
            if (runEnd - run > 1 && runEnd != end)
                sortFrom(run, runEnd, depth + 8, keys);
            else if (runEnd - run > 1)
                break;  // the last run goes on in this loop
            run = runEnd;
        }
        if (run == end)
            return;
        begin = run;
        depth += 8;
    }
}

void SummaryLines::sort()
{
    m_text.squeeze();
    m_entries.shrink_to_fit();
    // For the time of the sort only, every line as its order weights.
    QByteArray weights(m_text.size(), Qt::Uninitialized);
    std::transform(m_text.cbegin(), m_text.cend(), weights.begin(), [](char c) { return char(weight(c)); });
    const char *keys = weights.constData();
    Entry *first = m_entries.data();
    Entry *last = first + m_entries.size();
    if (m_entries.size() < LinesWorthASecondThread || QThread::idealThreadCount() < 2) {
        sortFrom(first, last, 0, keys);
        return;
    }
    // Each half sorted on its own core, then merged.
    Entry *middle = first + m_entries.size() / 2;
    std::thread worker([&] { sortFrom(middle, last, 0, keys); });
    sortFrom(first, middle, 0, keys);
    worker.join();
    std::inplace_merge(first, middle, last, [keys](const Entry &a, const Entry &b) {
        const int order = std::memcmp(keys + a.offset, keys + b.offset, std::min(a.length, b.length));
        if (order != 0)
            return order < 0;
        return a.length != b.length ? a.length < b.length : a.offset < b.offset;
    });
}

bool SummaryLines::containsFolded(int row, QByteArrayView foldedNeedle) const
{
    const QByteArrayView line = bytes(row);
    if (line.size() < foldedNeedle.size())
        return false;
    QVarLengthArray<char, 256> folded(line.size());
    std::transform(line.begin(), line.end(), folded.begin(), [](char c) { return TextRules::foldAZ(c); });
    return std::string_view(folded.constData(), size_t(folded.size()))
               .find(std::string_view(foldedNeedle.data(), foldedNeedle.size())) != std::string_view::npos;
}

int SummaryLines::findFrom(int start, const QString &needle, bool testStartFirst) const
{
    QByteArray folded;
    if (isEmpty() || needle.isEmpty() || !foldedBytes(needle, folded))
        return -1;
    if (testStartFirst && containsFolded(start, folded))
        return start;
    for (int step = 1; step <= size(); ++step) {
        const int row = (start + step) % size();
        if (containsFolded(row, folded))
            return row;
    }
    return -1;
}

qsizetype SummaryLines::memoryBytes() const
{
    return m_text.capacity() + qsizetype(m_entries.capacity() * sizeof(Entry));
}
