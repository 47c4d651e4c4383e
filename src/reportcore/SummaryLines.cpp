#include "reportcore/SummaryLines.h"

#include "reportcore/CardSummary.h"
#include "storage/Cp1252.h"
#include "storage/TextRules.h"

#include <QThread>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

namespace {

// Below this a second thread costs more than it saves.
constexpr size_t LinesWorthASecondThread = 8192;

// Lines whose bytes the sort asks for ahead of weighing them.
constexpr int PrefetchAhead = 16;

// Below this many entries a comparison sort is quicker than one by bytes.
constexpr size_t RadixSortFrom = 2048;

// Up to this many lines whose first weights are equal are ordered by
// comparing them whole, fetching each line once.
constexpr qsizetype FewLines = 32;

// Runs work(0) here and work(1) on a second core, if there is one.
template <typename Work>
void onTwoThreads(Work &&work)
{
    if (QThread::idealThreadCount() < 2) {
        work(0);
        work(1);
        return;
    }
    std::thread other([&] { work(1); });
    work(0);
    other.join();
}

// Text buffers of 256 KiB, all of one size: the blocks of a list freed are
// taken whole by the next one, where larger ones left the heap fragmented
// and growing into fresh pages. A million lines fill some 650.
constexpr qsizetype BufferBytes = qsizetype(256) << 10;

// Order weight of each Windows-1252 byte, so that comparing weights gives the
// order of the characters' Unicode codes with a-z taken as A-Z. ASCII bytes
// weigh their own value (a-z that of A-Z), which lets a run of ASCII be weighed
// eight bytes at a time; the upper half, whose codes are all above ASCII but
// not in byte order, gets 0x80 up by the rank of its codes.
const std::array<quint8, 256> &orderWeights()
{
    static const std::array<quint8, 256> weights = [] {
        std::array<quint8, 256> w{};
        for (int b = 0; b < 0x80; ++b)
            w[b] = quint8(TextRules::foldAZ(char(b)));
        std::array<char16_t, 128> codes{};
        for (int b = 0x80; b < 0x100; ++b)
            codes[b - 0x80] = Cp1252::decodeByte(static_cast<unsigned char>(b)).unicode();
        std::array<char16_t, 128> sorted = codes;
        std::sort(sorted.begin(), sorted.end());
        const auto last = std::unique(sorted.begin(), sorted.end());
        for (int b = 0x80; b < 0x100; ++b) {
            Q_ASSERT(codes[b - 0x80] >= 0x80);
            w[b] = quint8(0x80 + (std::lower_bound(sorted.begin(), last, codes[b - 0x80]) - sorted.begin()));
        }
        return w;
    }();
    return weights;
}

// The weights of eight ASCII bytes read as one big-endian word: a-z lowered by
// 0x20 in every byte at once. No byte carries into the next, as all are below 0x80.
quint64 foldedAscii(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    const quint64 fromA = word + ones * (0x80 - 'a');        // high bit set where byte >= 'a'
    const quint64 pastZ = word + ones * (0x80 - ('z' + 1));  // high bit set where byte > 'z'
    const quint64 lower = fromA & ~pastZ & (ones * 0x80);
    return word - (lower >> 2);
}

// The table itself, looked up once by callers that weigh many bytes: a call
// to orderWeights() per byte pays its guard each time.
quint8 weight(const std::array<quint8, 256> &weights, char c)
{
    return weights[static_cast<unsigned char>(c)];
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
    m_buffers = std::vector<Buffer>();
    m_entries = std::vector<Entry>();
}

// Lines go into buffers of a fixed size, so no line is ever copied to make
// room (growing one buffer would copy all); each is sized once, so adding a
// line only writes it.
char *SummaryLines::roomFor(qsizetype length)
{
    // A line comes from one 3555-byte card: it is far shorter than 64 KiB.
    Q_ASSERT(length <= std::numeric_limits<quint16>::max());
    if (m_buffers.empty() || m_buffers.back().size - m_buffers.back().used < length) {
        const qsizetype size = std::max(BufferBytes, length);
        char *bytes = static_cast<char *>(std::malloc(size_t(size)));
        if (!bytes)
            throw std::bad_alloc();
        m_buffers.push_back({std::unique_ptr<char, Buffer::Free>(bytes), size, 0});
    }
    Buffer &buffer = m_buffers.back();
    m_entries.push_back({0, quint32(buffer.used), quint16(length), quint16(m_buffers.size() - 1)});
    char *to = buffer.bytes.get() + buffer.used;
    buffer.used += length;
    return to;
}

void SummaryLines::appendLineOf(const char *record)
{
    CardSummary::writeLine(record, roomFor(CardSummary::lineLength(record)));
}

void SummaryLines::append(QByteArrayView line)
{
    std::memcpy(roomFor(line.size()), line.data(), size_t(line.size()));
}

QByteArrayView SummaryLines::bytes(int row) const
{
    const Entry &e = m_entries[row];
    return QByteArrayView(m_buffers[e.buffer].bytes.get() + e.offset, e.length);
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
    const quint16 shift = quint16(m_buffers.size());
    for (Buffer &buffer : other.m_buffers)
        m_buffers.push_back(std::move(buffer));
    m_entries.reserve(m_entries.size() + other.m_entries.size());
    for (Entry e : other.m_entries) {
        e.buffer += shift;
        m_entries.push_back(e);
    }
    other.clear();
}

// The order of lines: by the order weights of their bytes, a shorter line
// before a longer one that begins with it, equal lines in the order they were added.
class SummaryLines::Order {
public:
    explicit Order(const std::vector<Buffer> &buffers) : m_weights(orderWeights())
    {
        for (const Buffer &buffer : buffers)
            m_bases.push_back(buffer.bytes.get());
    }

    const char *lineOf(const Entry &e) const { return m_bases[e.buffer] + e.offset; }

    // Eight weights of a line from `depth` on, zero past its end.
    quint64 keyAt(const Entry &e, quint32 depth) const
    {
        const char *line = lineOf(e);
        if (depth + 8 <= e.length) {
            const quint64 word = qFromBigEndian<quint64>(line + depth);
            if ((word & 0x8080808080808080ULL) == 0)
                return foldedAscii(word);
        }
        quint64 key = 0;
        for (quint32 i = depth; i < depth + 8; ++i)
            key = (key << 8) | (i < e.length ? weight(m_weights, line[i]) : 0u);
        return key;
    }

    void prefetch(const Entry &e, quint32 depth) const
    {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(lineOf(e) + depth);
#endif
    }

    static bool addedBefore(const Entry &a, const Entry &b)
    {
        return a.buffer != b.buffer ? a.buffer < b.buffer : a.offset < b.offset;
    }

    static bool sameWeightsBefore(const Entry &a, const Entry &b)
    {
        return a.length != b.length ? a.length < b.length : addedBefore(a, b);
    }

    // Whether `a` goes before `b`, both known to weigh the same before `depth`.
    bool before(const Entry &a, const Entry &b, quint32 depth = 0) const
    {
        const char *x = lineOf(a);
        const char *y = lineOf(b);
        const quint32 common = std::min(a.length, b.length);
        quint32 i = depth;
        // Lines share long beginnings: weigh eight bytes at a time, and those
        // only a-z tells apart from A-Z as well.
        for (; i + 8 <= common; i += 8) {
            const quint64 wx = qFromBigEndian<quint64>(x + i);
            const quint64 wy = qFromBigEndian<quint64>(y + i);
            if (wx == wy)
                continue;
            if (((wx | wy) & 0x8080808080808080ULL) == 0) {
                const quint64 fx = foldedAscii(wx);
                const quint64 fy = foldedAscii(wy);
                if (fx != fy)
                    return fx < fy;
                continue;
            }
            for (quint32 k = i; k < i + 8; ++k) {
                const quint8 kx = weight(m_weights, x[k]);
                const quint8 ky = weight(m_weights, y[k]);
                if (kx != ky)
                    return kx < ky;
            }
        }
        for (; i < common; ++i) {
            if (x[i] != y[i]) {
                const quint8 wx = weight(m_weights, x[i]);
                const quint8 wy = weight(m_weights, y[i]);
                if (wx != wy)
                    return wx < wy;
            }
        }
        return sameWeightsBefore(a, b);
    }

    // Orders a few lines by comparing them whole: another round by their
    // next eight weights would fetch every one of them again.
    void sortFew(Entry *begin, Entry *end, quint32 depth) const
    {
        for (const Entry *e = begin; e != end; ++e) {
            prefetch(*e, depth);
            prefetch(*e, depth + 64);
        }
        std::sort(begin, end, [this, depth](const Entry &a, const Entry &b) { return before(a, b, depth); });
    }

    // Sorts entries whose first `depth` weights are all equal, eight weights a
    // round: each round touches every line once in order instead of comparing
    // long shared beginnings again and again. `scratch` has room for as many
    // entries as the range.
    // `keyed` when every prefix already holds the weights from `depth` on.
    void sortFrom(Entry *begin, Entry *end, quint32 depth, Entry *scratch, bool keyed = false) const
    {
        while (end - begin > 1) {
            if (end - begin <= FewLines) {
                sortFew(begin, end, depth);
                return;
            }
            quint32 longest = 0;
            bool allEqual = true;
            for (Entry *e = begin; e != end; ++e) {
                if (!keyed) {
                    // Past the first round the lines are visited out of order: ask
                    // for a later one early, so its bytes arrive while these are weighed.
                    if (end - e > PrefetchAhead)
                        prefetch(e[PrefetchAhead], depth);
                    e->prefix = keyAt(*e, depth);
                }
                longest = std::max<quint32>(longest, e->length);
                allEqual = allEqual && e->prefix == begin->prefix;
            }
            if (depth >= longest) {
                std::sort(begin, end, sameWeightsBefore);
                return;
            }
            keyed = false;
            // The same eight weights in every line (the captions between the
            // fields, a long shared denomination): nothing to order here.
            if (allEqual) {
                depth += 8;
                continue;
            }
            sortByPrefix(begin, end, scratch);
            Entry *run = begin;
            while (run != end) {
                Entry *runEnd = run + 1;
                while (runEnd != end && runEnd->prefix == run->prefix)
                    ++runEnd;
                if (runEnd - run > 1 && runEnd != end)
                    sortFrom(run, runEnd, depth + 8, scratch + (run - begin));
                else if (runEnd - run > 1)
                    break;  // the last run goes on in this loop
                run = runEnd;
            }
            if (run == end)
                return;
            scratch += run - begin;
            begin = run;
            depth += 8;
        }
    }

    // Orders entries by their prefixes. A large range goes by a byte of the
    // prefix at a time, the lowest first, skipping bytes that are the same in
    // every entry: its time grows with the number of lines, not faster.
    static void sortByPrefix(Entry *begin, Entry *end, Entry *scratch)
    {
        const size_t count = size_t(end - begin);
        if (count < RadixSortFrom) {
            std::sort(begin, end, [](const Entry &a, const Entry &b) { return a.prefix < b.prefix; });
            return;
        }
        std::array<std::array<quint32, 256>, 8> positions{};
        for (const Entry *e = begin; e != end; ++e) {
            for (int b = 0; b < 8; ++b)
                ++positions[b][(e->prefix >> (8 * b)) & 0xFF];
        }
        Entry *from = begin;
        Entry *to = scratch;
        for (int b = 0; b < 8; ++b) {
            std::array<quint32, 256> &at = positions[b];
            if (at[(from->prefix >> (8 * b)) & 0xFF] == count)
                continue;
            quint32 start = 0;
            for (quint32 &n : at)
                start = std::exchange(n, start) + start;
            for (const Entry *e = from; e != from + count; ++e)
                to[at[(e->prefix >> (8 * b)) & 0xFF]++] = *e;
            std::swap(from, to);
        }
        if (from != begin)
            std::copy(from, from + count, begin);
    }

    // A line near the middle of the order, from an even sample.
    Entry pivotOf(const Entry *begin, const Entry *end) const
    {
        constexpr qsizetype SampleSize = 255;
        const qsizetype count = end - begin;
        QVarLengthArray<Entry, SampleSize> sample;
        for (qsizetype i = 0; i < SampleSize; ++i)
            sample.append(begin[i * count / SampleSize]);
        std::nth_element(sample.begin(), sample.begin() + SampleSize / 2, sample.end(),
                         [this](const Entry &a, const Entry &b) { return before(a, b); });
        return sample[SampleSize / 2];
    }

    // Moves the lines before `pivot` ahead of the others, leaving in each its
    // first eight weights, and returns where the others begin. The order is
    // total (equal lines go by when they were added), so the parts share no line.
    Entry *partition(Entry *begin, Entry *end, const Entry &pivot) const
    {
        for (Entry *e = begin; e != end; ++e)
            e->prefix = keyAt(*e, 0);
        const quint64 pivotKey = keyAt(pivot, 0);
        return std::partition(begin, end, [&](const Entry &e) {
            return e.prefix != pivotKey ? e.prefix < pivotKey : before(e, pivot, 8);
        });
    }

private:
    const std::array<quint8, 256> &m_weights;
    QVarLengthArray<const char *, 4> m_bases;
};

void SummaryLines::sort()
{
    for (Buffer &buffer : m_buffers) {
        // Shrinking in place: realloc keeps the bytes where they are or moves them whole.
        if (buffer.used > 0 && buffer.used < buffer.size) {
            if (char *kept = static_cast<char *>(std::realloc(buffer.bytes.get(), size_t(buffer.used)))) {
                buffer.bytes.release();
                buffer.bytes.reset(kept);
                buffer.size = buffer.used;
            }
        }
    }
    m_entries.shrink_to_fit();
    const Order order(m_buffers);
    Entry *first = m_entries.data();
    Entry *last = first + m_entries.size();
    const auto scratch = std::make_unique_for_overwrite<Entry[]>(m_entries.size());
    if (m_entries.size() < LinesWorthASecondThread || QThread::idealThreadCount() < 2) {
        order.sortFrom(first, last, 0, scratch.get());
        return;
    }
    // Split at a sampled middle line, then each part sorted on its own core:
    // every line of the first part goes before every line of the second, so
    // there is nothing to merge. Each core splits a half of the lines, and the
    // later lines of the first half trade places with the earlier of the second.
    const Entry pivot = order.pivotOf(first, last);
    Entry *const half = first + m_entries.size() / 2;
    std::array<Entry *, 2> split;
    onTwoThreads(
        [&](int h) { split[h] = h == 0 ? order.partition(first, half, pivot) : order.partition(half, last, pivot); });
    const qsizetype traded = std::min(half - split[0], split[1] - half);
    std::swap_ranges(split[0], split[0] + traded, split[1] - traded);
    Entry *const middle = split[0] + (split[1] - half);
    onTwoThreads([&](int h) {
        if (h == 0)
            order.sortFrom(first, middle, 0, scratch.get(), true);
        else
            order.sortFrom(middle, last, 0, scratch.get() + (middle - first), true);
    });
}

void SummaryLines::sort(std::vector<qint64> &carried)
{
    if (carried.size() != m_entries.size())
        throw std::logic_error("one value a line is carried through the sort");
    // A line's place in the buffers tells which it was: noted before the
    // sort, looked up after it. Only empty lines share a place; they compare
    // equal, so they keep their order and are taken in it.
    const auto place = [](const Entry &e) { return (quint64(e.buffer) << 32) | e.offset; };
    std::vector<std::pair<quint64, size_t>> before(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        before[i] = {place(m_entries[i]), i};
    std::sort(before.begin(), before.end());
    sort();
    std::vector<qint64> values(m_entries.size());
    std::vector<bool> taken(before.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        size_t at = size_t(std::lower_bound(before.begin(), before.end(), std::pair{place(m_entries[i]), size_t(0)})
                           - before.begin());
        while (taken[at])
            ++at;
        taken[at] = true;
        values[i] = carried[before[at].second];
    }
    carried = std::move(values);
}

bool SummaryLines::containsFolded(int row, QByteArrayView foldedNeedle) const
{
    const QByteArrayView line = bytes(row);
    if (line.size() < foldedNeedle.size())
        return false;
    QVarLengthArray<char, 256> folded(line.size());
    std::transform(line.begin(), line.end(), folded.begin(), [](char c) { return TextRules::foldAZ(c); });
    return std::string_view(folded.constData(), size_t(folded.size()))
               .find(std::string_view(foldedNeedle.data(), foldedNeedle.size()))
           != std::string_view::npos;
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
    qsizetype bytes = qsizetype(m_entries.capacity() * sizeof(Entry));
    for (const Buffer &buffer : m_buffers)
        bytes += buffer.size;
    return bytes;
}
