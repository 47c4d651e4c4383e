#include "storage/Cp1252.h"
#include "storage/TextRules.h"

#include <QTest>

class tst_TextRules : public QObject {
    Q_OBJECT

private slots:
    void foldOnlyAZ_data();
    void foldOnlyAZ();
    void byteFoldAgreesWithTextFold();
    void trimmed_data();
    void trimmed();
};

void tst_TextRules::foldOnlyAZ_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");

    QTest::newRow("a to z") << u"abcdefghijklmnopqrstuvwxyz"_qs << u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_qs;
    QTest::newRow("already upper") << u"LIRE"_qs << u"LIRE"_qs;
    QTest::newRow("neighbours of the letters") << u"@[`{"_qs << u"@[`{"_qs;
    QTest::newRow("accented letters stay")
        << u"\u00e0\u00e8\u00ec\u00f2\u00f9\u00e9"_qs << u"\u00e0\u00e8\u00ec\u00f2\u00f9\u00e9"_qs;
    QTest::newRow("sharp s and y diaeresis stay") << u"\u00df\u00ff"_qs << u"\u00df\u00ff"_qs;
    QTest::newRow("mixed") << u"Lire \u00e0 1000"_qs << u"LIRE \u00e0 1000"_qs;
}

void tst_TextRules::foldOnlyAZ()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(TextRules::foldAZ(text), folded);
}

void tst_TextRules::byteFoldAgreesWithTextFold()
{
    // Scans fold the archive's bytes, windows fold texts: both must agree on every byte.
    for (int b = 0; b < 256; ++b) {
        const QString text = Cp1252::decode(QByteArray(1, char(b)));
        QCOMPARE(Cp1252::encode(TextRules::foldAZ(text)), QByteArray(1, TextRules::foldAZ(char(b))));
    }
}

void tst_TextRules::trimmed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only blanks and controls") << u" \t\r\n\u0000\u001f "_qs << QString();
    QTest::newRow("both ends") << u"\u0001 Lire 1000\t\n"_qs << u"Lire 1000"_qs;
    QTest::newRow("inside kept") << u"a \t\u0001 b"_qs << u"a \t\u0001 b"_qs;
    // Only codes up to 32 count: Unicode spaces above it are text.
    QTest::newRow("no-break and ideographic space") << u"\u00a0x\u3000"_qs << u"\u00a0x\u3000"_qs;
    QTest::newRow("DEL is not trimmed") << u"\u007fx"_qs << u"\u007fx"_qs;
}

void tst_TextRules::trimmed()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TextRules::trimmed(text), trimmed);
}

QTEST_GUILESS_MAIN(tst_TextRules)
#include "tst_textrules.moc"
