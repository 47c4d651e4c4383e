// The card record: every field of any 3555 bytes unpacks as the format says,
// and packing an unpacked text gives the same text back.

#include "FuzzReference.h"
#include "storage/TScheda.h"

#include <cstdint>

// Takes up to one record's worth of input, compares each field with the plain rules in
// FuzzReference, then packs each text into a second card and reads it back. Both cards start from
// the same bytes; only the second is changed, so the first remains the measure. A failed check
// aborts the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace FuzzReference;
    QByteArray record(reinterpret_cast<const char *>(data), qsizetype(qMin<size_t>(size, TScheda::RecordSize)));
    const TScheda card(record);
    record.append(QByteArray(TScheda::RecordSize - record.size(), '\0'));  // a short record reads as zero-padded
    check(card.bytes() == record, "the record keeps its bytes");

    TScheda repacked(record);
    for (int i = 0; i < TScheda::FieldCount; ++i) {
        const auto f = TScheda::Field(i);
        const FieldDef &def = TScheda::Fields[i];
        const QString expected = fieldText(record, def.offset, def.capacity);
        const QString text = card.text(f);
        check(text == expected, def.name);
        check(decode(TScheda::fieldBytes(record.constData(), f).toByteArray()) == text,
              "field bytes decode to the text");
        repacked.setText(f, text);
        check(repacked.text(f) == text, "pack then unpack gives the text back");
        // Trimming can shorten a field: five stored characters with two leading spaces come back
        // as three, and the length byte becomes 3.
        const int length = static_cast<unsigned char>(repacked.bytes()[def.offset]);
        check(length == text.size(), "one byte per character");
    }
    // Packing leaves the bytes after each text as they were.
    for (int i = 0; i < TScheda::FieldCount; ++i) {
        // Runs once all fields are packed, so a write spilling into another field's tail shows
        // too. With capacity 20 and length 3, 17 bytes are compared.
        const FieldDef &def = TScheda::Fields[i];
        const int length = static_cast<unsigned char>(repacked.bytes()[def.offset]);
        check(repacked.bytes().mid(def.offset + 1 + length, def.capacity - length)
                  == record.mid(def.offset + 1 + length, def.capacity - length),
              "bytes after the text untouched");
    }
    // The match is exact, so an empty field counts as Other.
    const QString flag = card.text(TScheda::InVendita);
    const TScheda::Flag expectedFlag = flag == QStringLiteral("S\u00ec") ? TScheda::Flag::Yes
                                       : flag == QLatin1String("No")     ? TScheda::Flag::No
                                                                         : TScheda::Flag::Other;
    check(card.forSale() == expectedFlag, "for-sale flag");
    return 0;
}
