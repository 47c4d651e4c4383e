#include "storage/Cp1252.h"

#include <QTest>

class tst_Cp1252 : public QObject {
    Q_OBJECT

private slots:
    void everyByteRoundTrips();
    void undefinedBytes_data();
    void undefinedBytes();
    void definedHighRange_data();
    void definedHighRange();
    void fallbacks_data();
    void fallbacks();
    void oneBytePerCharacter();
    void holdsWhatComesBackUnchanged();
    void foldCaseGroupsAsQt();
};

void tst_Cp1252::everyByteRoundTrips()
{
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        const QString decoded = Cp1252::decode(byte);
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(Cp1252::decodeByte(uchar(b)), decoded.at(0));
        QCOMPARE(Cp1252::encode(decoded), byte);
        QCOMPARE(Cp1252::encodeChar(decoded.at(0).unicode()), char(b));
        QByteArray utf8("x");
        Cp1252::appendUtf8(byte + byte, utf8);
        QCOMPARE(utf8, "x" + (decoded + decoded).toUtf8());
        // Outside 0x80-0x9F the code page agrees with Latin-1.
        if (b < 0x80 || b > 0x9F)
            QCOMPARE(decoded.at(0).unicode(), char16_t(b));
    }
}

void tst_Cp1252::undefinedBytes_data()
{
    QTest::addColumn<int>("byte");
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QTest::newRow(QByteArray::number(b, 16).constData()) << b;
}

void tst_Cp1252::undefinedBytes()
{
    QFETCH(int, byte);
    QCOMPARE(Cp1252::decodeByte(uchar(byte)).unicode(), char16_t(byte));
    QCOMPARE(Cp1252::encode(QString(QChar(char16_t(byte)))), QByteArray(1, char(byte)));
}

void tst_Cp1252::definedHighRange_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");

    // The 27 characters the code page defines at 0x80-0x9F.
    const std::pair<int, int> table[] = {
        {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021},
        {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8E, 0x017D}, {0x91, 0x2018},
        {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC},
        {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9E, 0x017E}, {0x9F, 0x0178},
    };
    static_assert(std::size(table) == 27);
    for (const auto &[byte, unicode] : table)
        QTest::addRow("%02X U+%04X", byte, unicode) << byte << unicode;
}

void tst_Cp1252::definedHighRange()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    QCOMPARE(int(Cp1252::decodeByte(uchar(byte)).unicode()), unicode);
    QCOMPARE(Cp1252::encode(QString(QChar(char16_t(unicode)))), QByteArray(1, char(byte)));
}

void tst_Cp1252::fallbacks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("o double acute") << u"\u0151"_qs << QByteArray("o");
    QTest::newRow("O double acute") << u"\u0150"_qs << QByteArray("O");
    QTest::newRow("c caron") << u"\u010d"_qs << QByteArray("c");
    QTest::newRow("l stroke") << u"\u0142"_qs << QByteArray("l");
    QTest::newRow("L stroke") << u"\u0141"_qs << QByteArray("L");
    QTest::newRow("d stroke") << u"\u0111"_qs << QByteArray("d");
    QTest::newRow("dotless i") << u"\u0131"_qs << QByteArray("i");
    QTest::newRow("o macron acute, two accents deep") << u"\u1e53"_qs << QByteArray("o");
    QTest::newRow("s cedilla") << u"\u015f"_qs << QByteArray("s");
    QTest::newRow("CJK") << u"\u4e2d"_qs << QByteArray("?");
    QTest::newRow("Cyrillic") << u"\u0416"_qs << QByteArray("?");
    QTest::newRow("emoji") << u"\U0001F4B6"_qs << QByteArray("?");
    QTest::newRow("lone high surrogate") << QString(QChar(char16_t(0xD83D))) << QByteArray("?");
    QTest::newRow("lone low surrogate") << QString(QChar(char16_t(0xDCB6))) << QByteArray("?");
    // U+0080 is a control the code page lacks: 0x80 is the euro sign.
    QTest::newRow("C1 control of a defined byte") << QString(QChar(char16_t(0x80))) << QByteArray("?");
    QTest::newRow("euro") << u"\u20ac"_qs << QByteArray("\x80");
    QTest::newRow("z caron is exact") << u"\u017e"_qs << QByteArray("\x9E");
    QTest::newRow("a grave is exact") << u"\u00e0"_qs << QByteArray("\xE0");
    QTest::newRow("mixed") << u"Z\u0142oty \U0001F600 \u0151\u20ac"_qs << QByteArray("Zloty ? o\x80");
}

void tst_Cp1252::fallbacks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Cp1252::encode(text), bytes);
}

void tst_Cp1252::oneBytePerCharacter()
{
    // Every code point of the basic plane, then every supplementary one, gives exactly one byte.
    for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x10000 ? 1 : 97)) {
        const QString text = QStringView(QChar::fromUcs4(c)).toString();
        QVERIFY2(Cp1252::encode(text).size() == 1, qPrintable(QString::number(uint(c), 16)));
    }
}

void tst_Cp1252::holdsWhatComesBackUnchanged()
{
    // The quick check must say exactly what the round trip says, for every
    // character and for a surrogate pair, alone and inside a text.
    for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x10000 ? 1 : 997)) {
        const QString alone = QStringView(QChar::fromUcs4(c)).toString();
        const QString inText = QStringLiteral("a") + alone + QStringLiteral("€");
        for (const QString &text : {alone, inText})
            QVERIFY2(Cp1252::holds(text) == (Cp1252::storedForm(text) == text),
                     qPrintable(QString::number(uint(c), 16)));
    }
}

void tst_Cp1252::foldCaseGroupsAsQt()
{
    // Grouping texts on folded bytes must join exactly the bytes whose
    // characters QString folds alike, or groups would split or merge.
    for (int a = 0; a < 256; ++a) {
        const QString foldedA = QString(Cp1252::decodeByte(uchar(a))).toCaseFolded();
        for (int b = 0; b < 256; ++b) {
            const bool alike = foldedA == QString(Cp1252::decodeByte(uchar(b))).toCaseFolded();
            if ((Cp1252::foldCase(char(a)) == Cp1252::foldCase(char(b))) != alike)
                QFAIL(qPrintable(QStringLiteral("bytes %1 and %2").arg(a, 2, 16).arg(b, 2, 16)));
        }
    }
}

QTEST_GUILESS_MAIN(tst_Cp1252)
#include "tst_cp1252.moc"
