#include "import/CsvReader.h"

#include <csv.h>

#include <algorithm>
#include <new>

namespace {
// Bytes handed to the parser at once; a long cell grows the parser's buffer
// by as much each time, not by its default of 128 bytes.
constexpr qint64 Chunk = 64 * 1024;

// Only the space is trimmed around an unquoted cell: a tab may be the delimiter.
int isSpace(unsigned char c)
{
    return c == ' ';
}

// Line breaks inside a quoted cell: CR LF, CR or LF each end one line.
int lineBreaks(const char *data, qsizetype size)
{
    int breaks = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == '\r' || (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')))
            ++breaks;
    }
    return breaks;
}
}  // namespace

CsvReader::CsvReader(const CsvSource &source, char delimiter)
    : m_source(source), m_parser(std::make_unique<csv_parser>())
{
    // Every line break outside a cell is reported, so that lines can be counted.
    if (csv_init(m_parser.get(), CSV_REPALL_NL) != 0)
        throw std::bad_alloc();
    csv_set_delim(m_parser.get(), static_cast<unsigned char>(delimiter));
    csv_set_space_func(m_parser.get(), isSpace);
    csv_set_blk_size(m_parser.get(), size_t(Chunk));
}

CsvReader::~CsvReader()
{
    csv_free(m_parser.get());
}

bool CsvReader::next(CsvRecord &record)
{
    while (m_ready.empty() && !m_finished)
        feed();
    if (m_ready.empty())
        return false;
    record = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

void CsvReader::setCellLimits(const QList<int> &limits, int others)
{
    m_limits = limits;
    m_otherLimit = others;
}

void CsvReader::feed()
{
    const QByteArray &bytes = m_source.bytes();
    if (m_offset >= bytes.size()) {
        csv_fini(m_parser.get(), onField, onRecordEnd, this);
        m_finished = true;
        return;
    }
    const size_t size = size_t(std::min(Chunk, bytes.size() - m_offset));
    // Without strict mode the parser fails only when it runs out of memory.
    if (csv_parse(m_parser.get(), bytes.constData() + m_offset, size, onField, onRecordEnd, this) != size)
        throw std::bad_alloc();
    m_offset += qint64(size);
}

void CsvReader::onField(void *data, size_t size, void *self)
{
    static_cast<CsvReader *>(self)->field(static_cast<const char *>(data), qsizetype(size));
}

void CsvReader::onRecordEnd(int terminator, void *self)
{
    static_cast<CsvReader *>(self)->recordEnd(terminator);
}

void CsvReader::field(const char *data, qsizetype size)
{
    if (!m_inRecord) {
        m_inRecord = true;
        m_current.line = m_linesEnded + 1;
    }
    m_afterCarriageReturn = false;
    m_linesEnded += lineBreaks(data, size);
    const int column = m_column++;
    if (m_onlyColumn >= 0 && column != m_onlyColumn)
        return;
    bool cut = false;
    m_current.cells.append(cell(data, size, m_limits.value(column, m_otherLimit), cut));
    if (cut)
        m_current.cutCells.append(int(m_current.cells.size()) - 1);
}

QString CsvReader::cell(const char *data, qsizetype size, int limit, bool &cut) const
{
    cut = false;
    // A character takes one byte at least.
    if (size <= limit)
        return m_source.decode(data, size);
    qsizetype from = 0;
    while (from < size && static_cast<unsigned char>(data[from]) <= 0x20)
        ++from;
    // Four bytes at most per character: the slice holds `limit` whole ones.
    const qsizetype slice = std::min(size - from, qsizetype(limit) * 4);
    QString text = m_source.decode(data + from, slice);
    if (slice == size - from && text.size() <= limit)
        return text;
    const auto blank = [](auto c) { return static_cast<unsigned>(c) <= 0x20; };
    cut =
        std::any_of(text.cbegin() + std::min<qsizetype>(limit, text.size()), text.cend(),
                    [&](QChar c) { return !blank(c.unicode()); })
        || std::any_of(data + from + slice, data + size, [&](char c) { return !blank(static_cast<unsigned char>(c)); });
    text.truncate(limit);
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

void CsvReader::recordEnd(int terminator)
{
    if (terminator == '\r') {
        ++m_linesEnded;
        m_afterCarriageReturn = true;
    } else if (terminator == '\n') {
        // The LF of a CR LF ends no second line.
        if (!(m_afterCarriageReturn && !m_inRecord))
            ++m_linesEnded;
        m_afterCarriageReturn = false;
    }
    if (!m_inRecord)
        return;
    const qsizetype cells = m_current.cells.size();
    m_ready.push_back(std::move(m_current));
    m_current = CsvRecord();
    // Records mostly have the same cells: room for as many, made once.
    m_current.cells.reserve(cells);
    m_inRecord = false;
    m_column = 0;
}
