#include "import/CsvSource.h"

#include "import/CsvReader.h"
#include "storage/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <tuple>

namespace {
const QByteArray Utf8Bom("\xEF\xBB\xBF");

// The first bytes looked at to tell text from other files, and the records
// looked at to choose the delimiter.
constexpr qsizetype SniffBytes = 64 * 1024;
constexpr int SniffRecords = 20;

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Checked a slice at a time, each cut before a character, so that a large
// file is never held twice as text.
bool isValidUtf8(const QByteArray &bytes)
{
    constexpr qsizetype Slice = 1 << 20;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype to = std::min(bytes.size(), from + Slice);
        for (int back = 0; back < 3 && to < bytes.size() && to > from + 1 && isContinuationByte(bytes[to]); ++back)
            --to;
        const QString slice = decoder.decode(QByteArrayView(bytes.constData() + from, to - from));
        if (decoder.hasError())
            return false;
        from = to;
    }
    return true;
}

// Control bytes that no spreadsheet text holds; tab, line breaks, form feed
// and the old end-of-file mark are text.
bool isBinaryControl(unsigned char b)
{
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\v' && b != 0x1A;
}

bool looksLikeText(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return false;
    const QByteArrayView head(bytes.constData(), std::min(bytes.size(), SniffBytes));
    const auto controls =
        std::count_if(head.begin(), head.end(), [](char c) { return isBinaryControl(static_cast<unsigned char>(c)); });
    return controls * 100 <= head.size();
}

bool onlyBlanks(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}
}  // namespace

CsvSource::CsvSource(const QByteArray &content)
{
    if (content.startsWith(Utf8Bom)) {
        m_bytes = content.mid(Utf8Bom.size());
        m_encoding = Encoding::Utf8Bom;
    } else {
        m_bytes = content;
        m_encoding = isValidUtf8(content) ? Encoding::Utf8 : Encoding::Windows1252;
    }
    m_detected = m_encoding;
    if (onlyBlanks(m_bytes))
        m_failure = Failure::Empty;
    else if (!looksLikeText(m_bytes))
        m_failure = Failure::NotText;
    else
        m_failure = Failure::None;
}

CsvSource CsvSource::failed(Failure why)
{
    CsvSource source;
    source.m_failure = why;
    return source;
}

CsvSource CsvSource::load(const QString &path, const Progress &progress)
{
    const QFileInfo info(path);
    // A folder, a device or a pipe is no file to read whole.
    if (!info.isFile())
        return failed(Failure::Unreadable);
    if (info.size() > MaxBytes)
        return failed(Failure::TooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(Failure::Unreadable);
    // In slices, so that a caller can show how far it got and stop it.
    constexpr qint64 Slice = 4 << 20;
    const qint64 size = file.size();
    QByteArray content;
    content.reserve(size);
    for (;;) {
        if (progress && !progress(content.size(), size))
            return failed(Failure::Stopped);
        const QByteArray slice = file.read(Slice);
        if (file.error() != QFileDevice::NoError)
            return failed(Failure::Unreadable);
        if (slice.isEmpty())
            break;
        content += slice;
        // The file may have grown since it was measured.
        if (content.size() > MaxBytes)
            return failed(Failure::TooLarge);
    }
    return CsvSource(content);
}

void CsvSource::setEncoding(Encoding encoding)
{
    if (encoding == Encoding::Windows1252)
        m_encoding = encoding;
    else
        m_encoding = m_detected == Encoding::Utf8Bom ? Encoding::Utf8Bom : Encoding::Utf8;
}

QString CsvSource::name(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom: return QStringLiteral("UTF-8 con BOM");
    case Encoding::Windows1252: return QStringLiteral("Windows-1252");
    }
    return {};
}

QString CsvSource::decode(const char *data, qsizetype size) const
{
    if (m_encoding == Encoding::Windows1252)
        return Cp1252::decode(QByteArrayView(data, size));
    const QByteArrayView bytes(data, size);
    // The file's own mark is gone already; one opening a cell is the cell's
    // text, which the plain conversion does not promise to keep.
    if (!bytes.startsWith(Utf8Bom))
        return QString::fromUtf8(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

char CsvSource::detectDelimiter() const
{
    char best = Delimiters[0];
    std::tuple<int, int> bestScore{0, 0};
    for (char delimiter : Delimiters) {
        CsvReader reader(*this, delimiter);
        CsvRecord record;
        int columns = 0;
        int matching = 0;
        for (int n = 0; n < SniffRecords && reader.next(record); ++n) {
            if (n == 0)
                columns = int(record.cells.size());
            if (record.cells.size() == columns)
                ++matching;
        }
        // One column is what every delimiter gives a line it does not split.
        const std::tuple<int, int> score = columns > 1 ? std::tuple{matching, columns} : std::tuple{0, 0};
        if (score > bestScore) {
            bestScore = score;
            best = delimiter;
        }
    }
    return best;
}
