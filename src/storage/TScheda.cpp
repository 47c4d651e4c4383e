/*
 * Packs and unpacks one card as a fixed 3555-byte buffer of length-prefixed Windows-1252 fields,
 * placed by the Fields table. The setters write straight into that buffer, while text() and
 * forSale() both read through fieldBytes and so share its clamping and trimming.
 */
#include "storage/TScheda.h"

#include "storage/Cp1252.h"
#include "storage/TextRules.h"

#include <algorithm>
#include <cstring>

TScheda::TScheda() : m_bytes(RecordSize, '\0')
{}

TScheda::TScheda(const QByteArray &record) : TScheda()
{
    assign(record);
}

void TScheda::assign(const QByteArray &record)
{
    // A longer record is cut at 3555 bytes and a shorter one zero-filled, so nothing of the
    // previous card survives.
    const qsizetype n = std::min<qsizetype>(record.size(), RecordSize);
    std::memcpy(m_bytes.data(), record.constData(), size_t(n));
    std::memset(m_bytes.data() + n, 0, size_t(RecordSize - n));
}

void TScheda::setText(Field f, QStringView text)
{
    const FieldDef &def = Fields[f];
    char *field = m_bytes.data() + def.offset;
    // Encoded in place, the text past the capacity cut off.
    field[0] = char(Cp1252::encodeInto(TextRules::trimmedView(text), field + 1, def.capacity));
}

void TScheda::setForSale(bool forSale)
{
    char *field = m_bytes.data() + Fields[InVendita].offset;
    field[0] = 2;
    field[1] = forSale ? 'S' : 'N';
    field[2] = forSale ? char(0xEC) : 'o';
}

QByteArrayView TScheda::fieldBytes(const char *record, Field f)
{
    // The length byte is read as unsigned because 250 in a signed char would be -6. The view
    // points into `record`, which must outlive it.
    const FieldDef &def = Fields[f];
    const char *field = record + def.offset;
    // The system never writes a length above the capacity; a damaged file may.
    const int length = std::min<int>(static_cast<unsigned char>(field[0]), def.capacity);
    return TextRules::trimmed(QByteArrayView(field + 1, length));
}

QString TScheda::text(Field f) const
{
    return Cp1252::decode(fieldBytes(m_bytes.constData(), f));
}

TScheda::Flag TScheda::forSale() const
{
    const QString flag = text(InVendita);
    if (flag == QStringLiteral("Sì"))
        return Flag::Yes;
    if (flag == QLatin1String("No"))
        return Flag::No;
    return Flag::Other;
}
