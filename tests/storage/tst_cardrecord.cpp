/*
 * Checks how TScheda packs texts into a fixed-size card record and reads them back, down to the
 * single byte. Expected values come from a layout table and a fixture held here, so a wrong offset
 * in the tested code cannot hide behind itself. Record buffers are mostly prefilled with a marker
 * byte, which shows whether packing touches bytes it should leave alone. Hand-picked rows cover
 * trimming, cutting, the for-sale flag and bad length bytes; two seeded random tests then look for
 * inputs nobody listed.
 */
#include "storage/TScheda.h"
#include "storage/TextRules.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The published record layout, kept here on purpose as an independent copy:
// the field table of the code is checked against it, and the fixture is built from it.
struct LayoutRow {
    const char *name;
    // Position of the field's length byte; the text itself starts one byte later.
    int offset;
    // Room for text in bytes, length byte not counted, so a field takes capacity + 1 bytes and
    // Anno (525, 4) ends where Valore starts, at 530.
    int capacity;
    const char *control;
};
// Rows must stay in the order of TScheda::Field, because the helpers and tests index this table
// with the enum value.
constexpr LayoutRow Layout[] = {
    {"Denominazione", 0, 120, "txtDenominazione"},
    {"Tipologia", 121, 50, "txtTipologia"},
    {"Paese", 172, 50, "txtPaese"},
    {"Serie", 223, 50, "txtSerie"},
    {"Fronte", 274, 250, "txtFronte"},
    {"Anno", 525, 4, "txtAnno"},
    {"Valore", 530, 12, "txtValore"},
    {"Dimensioni", 543, 50, "txtDimensioni"},
    {"Carta", 594, 120, "txtCarta"},
    {"Rarita", 715, 50, "txtRarita"},
    {"Disegnatore", 766, 50, "txtDisegnatore"},
    {"Sicurezza", 817, 250, "txtSicurezza"},
    {"Catalogo", 1068, 120, "txtCatalogo"},
    {"Periodo", 1189, 120, "txtPeriodo"},
    {"Retro", 1310, 250, "txtRetro"},
    {"Provenienza", 1561, 120, "txtProvenienza"},
    {"Data", 1682, 10, "txtData"},
    {"Stato", 1693, 50, "txtStato"},
    {"Luogo", 1744, 50, "txtLuogo"},
    {"Note", 1795, 250, "txtNote"},
    {"InVendita", 2046, 2, "chkInVendita"},
    {"File01", 2049, 250, "lblFile01"},
    {"File02", 2300, 250, "lblFile02"},
    {"File03", 2551, 250, "lblFile03"},
    {"Desc01", 2802, 250, "lblDesc01"},
    {"Desc02", 3053, 250, "lblDesc02"},
    {"Desc03", 3304, 250, "lblDesc03"},
};
// The end of the last field: Desc03 starts at 3304 and takes one length byte plus 250, which gives
// 3555.
constexpr int RecordBytes = 3555;
// What a reused record buffer holds after the texts: leftovers of earlier cards.
constexpr char Leftover = char(0xA5);

// One field of the fixture: its raw Windows-1252 bytes and the text they stand for.
struct FixtureField {
    // Must not be longer than the field's capacity: fixtureRecord() copies it without cutting and
    // would run into the next field.
    QByteArray raw;
    QString text;
};

// One entry per field, in the order of Layout. Some are empty, some use bytes from 0x80 to 0x9F,
// where Windows-1252 differs from Latin-1 and a plain Latin-1 conversion would show up.
QList<FixtureField> fixtureFields()
{
    // 6 + 244 = 250 bytes, exactly the capacity of Retro. Its length byte is above 127 and so also
    // tests that lengths are read as unsigned.
    const QByteArray retro = "Retro " + QByteArray(244, 'x');
    // Some literals are split after a hex escape because the escape takes in every hex digit that
    // follows: "\x96" joined to "1981" would be read as one oversized character.
    return {
        {"1000 Lire \"Verdi\"", u"1000 Lire \"Verdi\""_qs},
        {"Banconota", u"Banconota"_qs},
        {"Italia", u"Italia"_qs},
        {"AB 123456 C", u"AB 123456 C"_qs},
        {"Giuseppe Verdi \x96 filigrana", u"Giuseppe Verdi \u2013 filigrana"_qs},
        {"1969", u"1969"_qs},
        {"12,50", u"12,50"_qs},
        {"112 x 60 mm", u"112 x 60 mm"_qs},
        {"Bruno e verde", u"Bruno e verde"_qs},
        {"R2", u"R2"_qs},
        {"", QString()},
        {"Filo \x80 simbolo", u"Filo \u20ac simbolo"_qs},
        {"Gigante BI 52A", u"Gigante BI 52A"_qs},
        {"1969\x96"
         "1981",
         u"1969\u20131981"_qs},
        {retro, QString::fromLatin1(retro)},
        {"Asta \xAB"
         "Roma\xBB",
         u"Asta \u00abRoma\u00bb"_qs},
        {"15/03/2021", u"15/03/2021"_qs},
        {"Splendido \xE0 \xE8", u"Splendido \u00e0 \u00e8"_qs},
        {"Album 3", u"Album 3"_qs},
        {"Nota \x93"
         "citata\x94 \x9C",
         u"Nota \u201ccitata\u201d \u0153"_qs},
        {"S\xEC", u"S\u00ec"_qs},
        {"verdi.pdf", u"verdi.pdf"_qs},
        {"", QString()},
        {"fattura \xE9.jpg", u"fattura \u00e9.jpg"_qs},
        {"Certificato di autenticit\xE0", u"Certificato di autenticit\u00e0"_qs},
        {"", QString()},
        {"Fattura d'acquisto", u"Fattura d'acquisto"_qs},
    };
}

// The fixture record, written byte by byte from the layout above.
QByteArray fixtureRecord()
{
    QByteArray record(RecordBytes, Leftover);
    const QList<FixtureField> fields = fixtureFields();
    for (int i = 0; i < TScheda::FieldCount; ++i) {
        const QByteArray &raw = fields[i].raw;
        // An empty text still gets its length byte, 0; the bytes behind it stay Leftover.
        record[Layout[i].offset] = char(raw.size());
        // Replaces as many bytes as it inserts, so the record keeps its size and later offsets
        // stay right.
        record.replace(Layout[i].offset + 1, raw.size(), raw);
    }
    return record;
}

// Returns `count` bytes from the start of the field's text area whatever its length byte says, so
// a test can also look at what lies behind a short text.
QByteArray fieldBytes(const TScheda &card, TScheda::Field f, int count)
{
    return card.bytes().mid(Layout[f].offset + 1, count);
}

int lengthByte(const TScheda &card, TScheda::Field f)
{
    // Where char is signed, a stored length of 250 would come out as -6 without the cast.
    return static_cast<unsigned char>(card.bytes().at(Layout[f].offset));
}

// A record buffer with `length` and `content` stored raw at the field.
TScheda rawField(TScheda::Field f, int length, const QByteArray &content)
{
    // `length` and `content` are independent on purpose: a test can claim more or fewer bytes than
    // it stores.
    QByteArray record(RecordBytes, Leftover);
    record[Layout[f].offset] = char(length);
    record.replace(Layout[f].offset + 1, content.size(), content);
    return TScheda(record);
}

}  // namespace

// Each slot ending in _data supplies rows to the slot of the same name, which Qt Test runs once
// per row, with QFETCH picking up the row's values.
class tst_CardRecord : public QObject {
    Q_OBJECT

private slots:
    void fieldTableMatchesLayout_data();
    void fieldTableMatchesLayout();
    void fixtureUnpacks();
    void packReproducesFixture();
    void emptyCard();
    void packCutsAtCapacity_data();
    void packCutsAtCapacity();
    void packTrims_data();
    void packTrims();
    void unpackTrims();
    void forSaleBytes_data();
    void forSaleBytes();
    void forSaleReading_data();
    void forSaleReading();
    void shorterTextKeepsLeftovers();
    void lengthAboveCapacityIsClamped_data();
    void lengthAboveCapacityIsClamped();
    void shortRecordIsPadded();
    void randomRecordsNeverBreakUnpack();
    void randomTextsStayInTheirField();
};

// One row per field, named after it, so a failure names the field that moved.
void tst_CardRecord::fieldTableMatchesLayout_data()
{
    QTest::addColumn<int>("field");
    for (int i = 0; i < int(std::size(Layout)); ++i)
        QTest::newRow(Layout[i].name) << i;
}

void tst_CardRecord::fieldTableMatchesLayout()
{
    // Comes before the lookup: a failed QCOMPARE leaves the function, so a surplus row in Layout
    // is reported here instead of indexing past the fields TScheda has.
    QCOMPARE(int(std::size(Layout)), int(TScheda::FieldCount));
    QFETCH(int, field);
    const FieldDef &def = TScheda::Fields[field];
    QCOMPARE(def.name, Layout[field].name);
    QCOMPARE(def.offset, Layout[field].offset);
    QCOMPARE(def.capacity, Layout[field].capacity);
    QCOMPARE(def.control, Layout[field].control);
}

void tst_CardRecord::fixtureUnpacks()
{
    const TScheda card(fixtureRecord());
    const QList<FixtureField> fields = fixtureFields();
    for (int i = 0; i < TScheda::FieldCount; ++i)
        QCOMPARE(card.text(TScheda::Field(i)), fields[i].text);
    // The fixture stores the bytes 53 EC in InVendita, so the same field is read once as text and
    // once as a flag.
    QCOMPARE(card.forSale(), TScheda::Flag::Yes);
}

void tst_CardRecord::packReproducesFixture()
{
    // The buffer holds the same leftovers as the fixture; packing must write the texts only.
    TScheda card(QByteArray(RecordBytes, Leftover));
    const QList<FixtureField> fields = fixtureFields();
    for (int i = 0; i < TScheda::FieldCount; ++i)
        card.setText(TScheda::Field(i), fields[i].text);
    // InVendita was already written as text in the loop; the flag setter has to produce the very
    // same bytes.
    card.setForSale(true);
    // Compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(card.bytes().toHex(' '), fixtureRecord().toHex(' '));
}

void tst_CardRecord::emptyCard()
{
    TScheda card;
    for (int i = 0; i < TScheda::FieldCount; ++i)
        card.setText(TScheda::Field(i), QString());
    // Must follow the loop, which has just emptied InVendita along with the other fields.
    card.setForSale(false);
    QCOMPARE(card.bytes().size(), RecordBytes);
    for (int i = 0; i < TScheda::FieldCount; ++i) {
        // The for-sale field is the exception: it holds a word for "not ticked" too, so its length
        // is 2, not 0.
        if (i != TScheda::InVendita)
            QCOMPARE(lengthByte(card, TScheda::Field(i)), 0);
    }
    QCOMPARE(card.bytes().mid(Layout[TScheda::InVendita].offset, 3), QByteArray("\x02No"));
}

// Rows whose input is at, over or near the capacity. The limit counts stored bytes after trimming
// and conversion, not UTF-16 units of the input.
void tst_CardRecord::packCutsAtCapacity_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("stored");

    // 13 times ten digits make 130 characters, ten more than the field holds.
    const QString denomination = QString(u"0123456789"_qs).repeated(13);
    QTest::newRow("denomination of 130") << int(TScheda::Denominazione) << denomination
                                         << denomination.left(120).toLatin1();
    QTest::newRow("year of five digits") << int(TScheda::Anno) << u"19690"_qs << QByteArray("1969");
    // Twelve characters in a field of twelve: nothing may be cut when the text just fits.
    QTest::newRow("value at capacity") << int(TScheda::Valore) << u"123456789,50"_qs << QByteArray("123456789,50");
    // The euro sign is one byte, 0x80, in Windows-1252, so 12 of the 13 fit. Counting UTF-8 bytes,
    // three per sign, would keep just four.
    QTest::newRow("euro signs over capacity")
        << int(TScheda::Valore) << QString(13, QChar(0x20AC)) << QByteArray(12, char(0x80));
    QTest::newRow("accented notes of 251")
        << int(TScheda::Note) << QString(251, QChar(0xE8)) << QByteArray(250, char(0xE8));
    QTest::newRow("last field of 300") << int(TScheda::Desc03) << QString(300, u'z') << QByteArray(250, 'z');
    // Cutting first would keep two blanks and "19", so the stored year would shrink to "19".
    QTest::newRow("trimmed before the cut") << int(TScheda::Anno) << u"  1969  "_qs << QByteArray("1969");
    QTest::newRow("leading blanks not counted") << int(TScheda::Anno) << u"   19690"_qs << QByteArray("1969");
    // Two letters missing from Windows-1252 become plain L and z, one byte each, while the
    // accented o has its own byte, F3. The result is nine bytes and fits the ten of Data.
    QTest::newRow("replacement counts one byte") << int(TScheda::Data) << u"\u0141\u00f3d\u017a 2021"_qs
                                                 << QByteArray("L\xF3"
                                                               "dz 2021");
    QTest::newRow("emoji counts one byte") << int(TScheda::Anno)
                                           << u"19\U0001F600"
                                              "9x"_qs
                                           << QByteArray("19?9");
}

void tst_CardRecord::packCutsAtCapacity()
{
    QFETCH(int, field);
    QFETCH(QString, input);
    QFETCH(QByteArray, stored);
    const auto f = TScheda::Field(field);

    TScheda card;
    card.setText(f, input);
    QCOMPARE(lengthByte(card, f), int(stored.size()));
    QCOMPARE(fieldBytes(card, f, stored.size()), stored);
    // Reading back gives one character per stored byte, so the sizes can be compared directly.
    QCOMPARE(card.text(f).size(), stored.size());
}

void tst_CardRecord::packTrims_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");

    QTest::newRow("two spaces around nine characters") << u"  Lire 1000  "_qs << u"Lire 1000"_qs;
    // Control characters below the space are stripped at both ends as well, not just the usual
    // white space.
    QTest::newRow("control characters") << u"\t\r\n\u0001Lire\u001f "_qs << u"Lire"_qs;
    QTest::newRow("inner blanks kept") << u" a \t b "_qs << u"a \t b"_qs;
    // QString::trimmed() would remove U+00A0, so it cannot stand in for the trimming expected
    // here.
    QTest::newRow("no-break space is not a blank") << u"\u00a0x\u00a0"_qs << u"\u00a0x\u00a0"_qs;
    // Nothing is left after trimming, so the field must end up with length 0.
    QTest::newRow("only blanks") << u" \t\r\n "_qs << QString();
}

void tst_CardRecord::packTrims()
{
    QFETCH(QString, input);
    QFETCH(QString, stored);

    TScheda card;
    card.setText(TScheda::Serie, input);
    QCOMPARE(lengthByte(card, TScheda::Serie), int(stored.size()));
    // toLatin1() is enough for the expected bytes because the rows use no character on which
    // Latin-1 and Windows-1252 differ.
    QCOMPARE(fieldBytes(card, TScheda::Serie, stored.size()), stored.toLatin1());
}

void tst_CardRecord::unpackTrims()
{
    // The literal has nine characters; a size of 10 takes in its closing zero byte too, so the
    // stored text ends in a NUL that must be trimmed with the rest.
    const TScheda card = rawField(TScheda::Stato, 10, QByteArray("  SPL\t\x01  ", 10));
    QCOMPARE(card.text(TScheda::Stato), u"SPL"_qs);
}

void tst_CardRecord::forSaleBytes_data()
{
    QTest::addColumn<bool>("forSale");
    QTest::addColumn<QByteArray>("bytes");
    // Length 2, then "S" and the accented i as the single byte EC.
    QTest::newRow("ticked") << true << QByteArray("\x02\x53\xEC");
    QTest::newRow("not ticked") << false << QByteArray("\x02\x4E\x6F");
}

void tst_CardRecord::forSaleBytes()
{
    QFETCH(bool, forSale);
    QFETCH(QByteArray, bytes);

    const QByteArray before(RecordBytes, Leftover);
    TScheda card(before);
    card.setForSale(forSale);
    const int at = Layout[TScheda::InVendita].offset;
    QCOMPARE(card.bytes().mid(at, 3), bytes);
    // Nothing else of the record moves.
    QCOMPARE(card.bytes().left(at), before.left(at));
    // The flag takes three bytes, 2046 to 2048; what follows starts with the length byte of
    // File01.
    QCOMPARE(card.bytes().mid(at + 3), before.mid(at + 3));
}

// The match is exact: case, accent and length all count, and whatever is neither of the two words
// reads as Other rather than as No.
void tst_CardRecord::forSaleReading_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("flag");

    const int yes = int(TScheda::Flag::Yes), no = int(TScheda::Flag::No), other = int(TScheda::Flag::Other);
    // The row name is UTF-8 for the test output, while the content is the one-byte Windows-1252
    // form.
    QTest::newRow("S\xC3\xAC") << 2 << QByteArray("S\xEC") << yes;
    QTest::newRow("No") << 2 << QByteArray("No") << no;
    // The bytes of "No" are there but the length says 0, so they are leftovers and must not count.
    QTest::newRow("empty") << 0 << QByteArray("No") << other;
    QTest::newRow("lower-case s\xC3\xAC") << 2 << QByteArray("s\xEC") << other;
    QTest::newRow("NO") << 2 << QByteArray("NO") << other;
    QTest::newRow("Si without accent") << 2 << QByteArray("Si") << other;
    QTest::newRow("only N") << 1 << QByteArray("No") << other;
    // The field has room for two bytes, so a length of 3 is treated as 2 and the word still
    // matches.
    QTest::newRow("length 3 clamped to S\xC3\xAC") << 3 << QByteArray("S\xEC") << yes;
}

void tst_CardRecord::forSaleReading()
{
    QFETCH(int, length);
    QFETCH(QByteArray, content);
    QFETCH(int, flag);
    QCOMPARE(int(rawField(TScheda::InVendita, length, content).forSale()), flag);
}

void tst_CardRecord::shorterTextKeepsLeftovers()
{
    TScheda card;
    card.setText(TScheda::Serie, u"ABCDEFGHIJ"_qs);
    card.setText(TScheda::Serie, u"XY"_qs);
    QCOMPARE(lengthByte(card, TScheda::Serie), 2);
    // Just the first two bytes are overwritten; the eight of the older text stay behind the new
    // length and must not show when the field is read.
    QCOMPARE(fieldBytes(card, TScheda::Serie, 10), QByteArray("XYCDEFGHIJ"));
    QCOMPARE(card.text(TScheda::Serie), u"XY"_qs);
}

void tst_CardRecord::lengthAboveCapacityIsClamped_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");

    // The bytes after the field are the next field's: they must not leak into the text.
    QTest::newRow("year of 255") << int(TScheda::Anno) << 255 << u"1969"_qs;
    QTest::newRow("denomination of 200") << int(TScheda::Denominazione) << 200 << QString(120, u'D');
    // Text starts at 3305, so 255 unclamped bytes would end at 3560, five past the end of the
    // record.
    QTest::newRow("last field of 255") << int(TScheda::Desc03) << 255 << QString(250, u'D');
}

void tst_CardRecord::lengthAboveCapacityIsClamped()
{
    QFETCH(int, field);
    QFETCH(int, length);
    QFETCH(QString, text);
    const auto f = TScheda::Field(field);

    // Filled with a visible letter that trimming does not remove, so reading even one byte too far
    // changes the text.
    QByteArray record(RecordBytes, 'N');
    record.replace(Layout[f].offset + 1, text.size(), text.toLatin1());
    record[Layout[f].offset] = char(length);
    QCOMPARE(TScheda(record).text(f), text);
}

void tst_CardRecord::shortRecordIsPadded()
{
    // 200 bytes hold the first two fields whole and break off inside Paese, which starts at 172.
    const QByteArray head = fixtureRecord().left(200);
    const TScheda card(head);
    QCOMPARE(card.bytes().size(), RecordBytes);
    QCOMPARE(card.bytes().left(200), head);
    // The missing part is filled with zeros, which gives the absent fields a length of 0.
    QCOMPARE(card.bytes().mid(200), QByteArray(RecordBytes - 200, '\0'));
    QCOMPARE(card.text(TScheda::Denominazione), fixtureFields()[0].text);
}

void tst_CardRecord::randomRecordsNeverBreakUnpack()
{
    // A fixed seed repeats the same records in each run, so a failure can be reproduced.
    QRandomGenerator random(20240229);
    for (int round = 0; round < 2000; ++round) {
        // Sizes run from 0 to 3574: empty, short, exact and up to 19 bytes too long. The size
        // check below expects 3555 for each of them.
        QByteArray record(random.bounded(RecordBytes + 20), Qt::Uninitialized);
        for (char &b : record)
            b = char(random.bounded(256));
        const TScheda card(record);
        QCOMPARE(card.bytes().size(), RecordBytes);
        for (int i = 0; i < TScheda::FieldCount; ++i) {
            const auto f = TScheda::Field(i);
            const QString text = card.text(f);
            QVERIFY(text.size() <= Layout[i].capacity);
            QCOMPARE(TextRules::trimmed(text), text);
            // What a reader shows, packed again, reads back unchanged.
            TScheda again;
            // Random bytes include values that Windows-1252 leaves undefined, such as 0x81;
            // whatever they are read as must survive being packed again.
            again.setText(f, text);
            QCOMPARE(again.text(f), text);
        }
        // Ties the two ways of reading the field together: the flag is Yes or No exactly when the
        // text is that word.
        const QString flag = card.text(TScheda::InVendita);
        QCOMPARE(card.forSale() == TScheda::Flag::Yes, flag == u"S\u00ec"_qs);
        QCOMPARE(card.forSale() == TScheda::Flag::No, flag == u"No"_qs);
    }
}

void tst_CardRecord::randomTextsStayInTheirField()
{
    QRandomGenerator random(1969);
    const QByteArray before(RecordBytes, Leftover);
    for (int round = 0; round < 500; ++round) {
        const int i = random.bounded(int(TScheda::FieldCount));
        const auto f = TScheda::Field(i);
        // Up to 299 units, more than the largest capacity of 250, so some texts have to be cut.
        QString text(random.bounded(300), Qt::Uninitialized);
        for (QChar &c : text)  // any UTF-16 unit, lone surrogates included
            c = QChar(char16_t(random.bounded(0x10000)));

        TScheda card(before);
        card.setText(f, text);
        const int begin = Layout[i].offset;
        // First byte after the field, counting its length byte; for Anno that is 525 + 4 + 1 =
        // 530.
        const int end = begin + Layout[i].capacity + 1;
        QVERIFY(lengthByte(card, f) <= Layout[i].capacity);
        QCOMPARE(card.bytes().left(begin), before.left(begin));
        QCOMPARE(card.bytes().mid(end), before.mid(end));
    }
}

// Starts the tests without a GUI application, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_CardRecord)
#include "tst_cardrecord.moc"
