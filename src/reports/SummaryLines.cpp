#include "SummaryLines.h"

#include "CardSummary.h"
#include "Cp1252.h"
#include "TextRules.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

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

bool lessThan(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        const quint8 wa = weight(a[i]);
        const quint8 wb = weight(b[i]);
        if (wa != wb)
            return wa < wb;
    }
    return a.size() < b.size();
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

void SummaryLines::sort()
{
    m_text.squeeze();
    m_entries.shrink_to_fit();
    // A zero weight in the prefix means either the end of a short line or the
    // lowest character, so equal prefixes are always settled by the full compare.
    std::sort(m_entries.begin(), m_entries.end(), [this](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const char *base = m_text.constData();
        return lessThan(QByteArrayView(base + a.offset, a.length), QByteArrayView(base + b.offset, b.length));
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
